// Test scripts that read and replace renderer materials, queue and draw meshes, and hear of their
// renderer's visibility.
using KreloEngine;

public static class RenderProbes
{
    // A projector made from script: orthographic, 1 high, 3 in front of the receivers at x, throwing the material.
    public static Projector MakeProjector(Material material, float x)
    {
        GameObject go = new GameObject("projector");
        go.transform.position = new Vector3(x, 0, -3);
        Projector projector = (Projector)go.AddComponent(typeof(Projector));
        projector.orthographic = true;
        projector.orthographicSize = 1;
        projector.farClipPlane = 10;
        projector.material = material;
        return projector;
    }

    public static Color Rgb(float r, float g, float b)
    {
        Color c = new Color();
        c.r = r; c.g = g; c.b = b; c.a = 1;
        return c;
    }

    public static Quaternion Identity()
    {
        Quaternion q = new Quaternion();
        q.w = 1;
        return q;
    }

    public static Matrix4x4 Scale(float s, Vector3 at)
    {
        Matrix4x4 m = new Matrix4x4();
        m.m00 = s; m.m11 = s; m.m22 = s; m.m33 = 1;
        m.m03 = at.x; m.m13 = at.y; m.m23 = at.z;
        return m;
    }

    static string Caught(System.Action action)
    {
        try { action(); return "none"; }
        catch (System.Exception e) { return e.GetType().Name; }
    }

    static string Name(Material m) { return m == null ? "null" : m.name; }

    // A renderer with no material slot, then shared and instantiated materials and their arrays.
    public static string Materials(Renderer renderer, Material shared)
    {
        renderer.sharedMaterials = new Material[0];
        string s = "empty=" + renderer.sharedMaterials.Length + "," + (renderer.sharedMaterial == null);
        Material instance = renderer.material;
        s += " instance=" + Name(instance) + " slots=" + renderer.sharedMaterials.Length;
        s += " same=" + (renderer.material == instance) + " shared=" + (renderer.sharedMaterial == instance);
        renderer.sharedMaterial = shared;
        Material own = renderer.material;
        s += " own=" + Name(own) + " copy=" + (own != shared) + " kept=" + (renderer.sharedMaterial == own);
        renderer.materials = new Material[] { shared, null, shared };
        Material[] list = renderer.sharedMaterials;
        s += " list=" + list.Length + "," + Name(list[0]) + "," + Name(list[1]);
        Material[] owned = renderer.materials;
        s += " owned=" + Name(owned[0]) + "," + Name(owned[1]) + "," + (owned[0] != owned[2]);
        s += " again=" + (renderer.materials[2] == owned[2]);
        renderer.sharedMaterials = new Material[0];
        renderer.material = shared;
        s += " set=" + renderer.sharedMaterials.Length + "," + Name(renderer.sharedMaterial);
        s += " nullShared=" + Caught(() => renderer.sharedMaterials = null) + " nullOwn=" + Caught(() => renderer.materials = null);
        s += " slotsAfter=" + renderer.sharedMaterials.Length;
        return s;
    }

    // Draws at once with the material's first pass.
    public static void DrawNow(Mesh mesh, Material material, float scale, bool matrixForm)
    {
        material.SetPass(0);
        if (matrixForm)
            Graphics.DrawMeshNow(mesh, Scale(scale, new Vector3(0, 0, 0)));
        else
            Graphics.DrawMeshNow(mesh, new Vector3(0, 0, 0), Identity(), 0);
    }

    public static string DrawNowWithoutMesh()
    {
        return "nullMesh=" + Caught(() => Graphics.DrawMeshNow(null, new Vector3(0, 0, 0), Identity()));
    }

    public static void RenderOnce(Renderer renderer, Material material)
    {
        material.SetPass(0);
        renderer.Render(0);
    }
}

// Queues its draws every frame while switched on: a red block-coloured cube for one camera, drawn with
// a block that is cleared and refilled with blue right after the call, and a second cube through the
// matrix form for every camera.
public class MeshDrawer : MonoBehaviour
{
    public static bool on;
    public static Mesh mesh;
    public static Material tinted;
    public static Material plain;
    public static Camera only;
    public static MaterialPropertyBlock block;

    void Update()
    {
        if (!on)
            return;
        if (block == null)
            block = new MaterialPropertyBlock();
        block.Clear();
        block.AddColor("_Color", RenderProbes.Rgb(1, 0, 0));
        Graphics.DrawMesh(mesh, new Vector3(-1, 0, 0), RenderProbes.Identity(), tinted, 0, only, 0, block);
        block.Clear();
        block.AddColor("_Color", RenderProbes.Rgb(0, 0, 1));
        Graphics.DrawMesh(mesh, RenderProbes.Scale(1, new Vector3(1, 0, 0)), plain, 0);
    }
}

// Logs its renderer's visibility changes.
public class VisibilityLogger : MonoBehaviour
{
    void OnBecameVisible() { Debug.Log(name + " visible"); }
    void OnBecameInvisible() { Debug.Log(name + " invisible"); }
}

// Destroys at once, in the message named by `when`, the camera of its game object or the whole game
// object; each destruction is logged first.
public class CallbackDestroyer : MonoBehaviour
{
    public static string when;
    public static bool wholeObject;

    void DestroyIn(string message)
    {
        if (message != when)
            return;
        Debug.Log("destroying in " + message);
        if (wholeObject)
            DestroyImmediate(gameObject);
        else
            DestroyImmediate(GetComponent(typeof(Camera)));
    }

    void OnPreCull() { DestroyIn("OnPreCull"); }
    void OnPreRender() { DestroyIn("OnPreRender"); }
    void OnPostRender() { DestroyIn("OnPostRender"); }
    void OnWillRenderObject() { DestroyIn("OnWillRenderObject"); }
}
