// Mesh combining: pieces under one material become one mesh on the object itself, pieces under two get a
// child per material, an empty material slot is left out with a message, a switched-off piece stays
// out; the strip joints and the sub-mesh choice of the combine step itself.
using KreloEngine;

public class CombineChecks : MonoBehaviour
{
    const int kCube = 3;
    GameCheck check = new GameCheck("combine");
    GameObject m_One, m_Two, m_Empty;
    Renderer m_Off;
    Material m_Red, m_Blue;
    int m_Frame;

    GameObject Piece(GameObject parent, Vector3 position, Vector3 scale, Material[] materials)
    {
        GameObject piece = GameObject.CreatePrimitive(kCube);
        piece.transform.parent = parent.transform;
        piece.transform.localPosition = position;
        piece.transform.localScale = scale;
        ((Renderer)piece.GetComponent(typeof(Renderer))).sharedMaterials = materials;
        return piece;
    }

    static Mesh StripMesh(int vertices, int[] strip)
    {
        Mesh mesh = new Mesh();
        mesh.vertices = new Vector3[vertices];
        mesh.SetTriangleStrip(strip, 0);
        return mesh;
    }

    static MeshCombineUtility.MeshInstance Instance(Mesh mesh, int slot)
    {
        MeshCombineUtility.MeshInstance instance = new MeshCombineUtility.MeshInstance();
        instance.sourceMesh = mesh;
        instance.subMeshSlot = slot;
        instance.placement = Matrix4x4.identity;
        return instance;
    }

    void Start()
    {
        GameObject probe = GameObject.CreatePrimitive(kCube);
        Material plain = ((Renderer)probe.GetComponent(typeof(Renderer))).sharedMaterial;
        Destroy(probe);
        m_Red = new Material(plain);
        m_Blue = new Material(plain);

        m_One = new GameObject("one material");
        m_One.transform.position = new Vector3(10, 0, 0);
        Piece(m_One, new Vector3(0, 0, 0), Vector3.one, new Material[] { m_Red });
        Piece(m_One, new Vector3(3, 0, 0), Vector3.one, new Material[] { m_Red });
        Piece(m_One, new Vector3(0, 0, 2), new Vector3(2, 1, 1), new Material[] { m_Red });
        m_Off = (Renderer)Piece(m_One, new Vector3(0, 5, 0), Vector3.one, new Material[] { m_Red }).GetComponent(typeof(Renderer));
        m_Off.enabled = false;
        m_One.AddComponent(typeof(ChildMeshCombiner));

        m_Two = new GameObject("two materials");
        Piece(m_Two, new Vector3(0, 0, 0), Vector3.one, new Material[] { m_Red });
        Piece(m_Two, new Vector3(2, 0, 0), Vector3.one, new Material[] { m_Blue });
        Piece(m_Two, new Vector3(4, 0, 0), Vector3.one, new Material[] { m_Blue });
        m_Two.AddComponent(typeof(ChildMeshCombiner));

        m_Empty = new GameObject("empty slot");
        Piece(m_Empty, new Vector3(0, 0, 0), Vector3.one, new Material[] { null });
        Piece(m_Empty, new Vector3(2, 0, 0), Vector3.one, new Material[] { m_Blue });
        m_Empty.AddComponent(typeof(ChildMeshCombiner));

        Strips();
    }

    void Strips()
    {
        Mesh five = StripMesh(5, new int[] { 0, 1, 2, 3, 4 }), four = StripMesh(4, new int[] { 0, 1, 2, 3 });
        Mesh joined = MeshCombineUtility.Combine(new MeshCombineUtility.MeshInstance[] { Instance(five, 0), Instance(four, 0) }, true);
        int[] strip = joined.GetTriangleStrip(0);
        check.Equal("odd strip joint length", 12, strip.Length);
        if (strip.Length == 12)
        {
            check.Equal("joint repeats the last index", 4, strip[5]);
            check.Equal("joint repeats the next first", 5, strip[6]);
            check.Equal("joint repeats it twice", 5, strip[7]);
            check.Equal("second strip offset", 8, strip[11]);
        }
        Mesh even = MeshCombineUtility.Combine(new MeshCombineUtility.MeshInstance[] { Instance(four, 0), Instance(four, 0) }, true);
        check.Equal("even strip joint length", 10, even.GetTriangleStrip(0).Length);
        check.Equal("combined vertices", 9, joined.vertexCount);

        // One instance without a strip turns the whole into a triangle list.
        Mesh listed = new Mesh();
        listed.vertices = new Vector3[3];
        listed.triangles = new int[] { 0, 1, 2 };
        Mesh mixed = MeshCombineUtility.Combine(new MeshCombineUtility.MeshInstance[] { Instance(listed, 0), Instance(five, 0) }, true);
        check.Equal("mixed is a list", 0, mixed.GetTriangleStrip(0).Length);
        check.Equal("mixed list first indices", "0 1 2", string.Join(" ", System.Array.ConvertAll(mixed.GetTriangles(0), i => i.ToString())).Substring(0, 5));

        // The sub-mesh an instance names gives its indices; the vertices are the whole mesh's.
        Mesh parts = new Mesh();
        parts.vertices = new Vector3[6];
        parts.subMeshCount = 2;
        parts.SetTriangles(new int[] { 0, 1, 2 }, 0);
        parts.SetTriangles(new int[] { 3, 4, 5 }, 1);
        Mesh second = MeshCombineUtility.Combine(new MeshCombineUtility.MeshInstance[] { Instance(parts, 1) }, false);
        check.Equal("sub-mesh indices", "3 4 5", string.Join(" ", System.Array.ConvertAll(second.triangles, i => i.ToString())));
        check.Equal("sub-mesh vertices", 6, second.vertexCount);
    }

    static Mesh MeshOf(GameObject holder)
    {
        MeshFilter filter = (MeshFilter)holder.GetComponent(typeof(MeshFilter));
        return filter == null ? null : filter.sharedMesh;
    }

    void Update()
    {
        if (++m_Frame != 3)
            return;
        // One material: the object draws one mesh of the three shown cubes; the pieces are off.
        Mesh one = MeshOf(m_One);
        check.True("one combined mesh", one != null, "no mesh on the object");
        if (one != null)
        {
            check.Equal("one vertex count", 3 * 24, one.vertexCount);
            check.Equal("one index count", 3 * 36, one.triangles.Length);
            // The pieces where they were, in the object's space: the scaled one reaches x = -1.
            Vector3 min = new Vector3(1e9f, 1e9f, 1e9f), max = -min;
            foreach (Vector3 v in one.vertices)
            {
                min = new Vector3(Mathf.Min(min.x, v.x), Mathf.Min(min.y, v.y), Mathf.Min(min.z, v.z));
                max = new Vector3(Mathf.Max(max.x, v.x), Mathf.Max(max.y, v.y), Mathf.Max(max.z, v.z));
            }
            check.Near("one extent min", new Vector3(-1.0f, -0.5f, -0.5f), min, 1e-4f);
            check.Near("one extent max", new Vector3(3.5f, 0.5f, 2.5f), max, 1e-4f);
            bool unit = true;
            foreach (Vector3 n in one.normals)
                unit &= Mathf.Abs(n.magnitude - 1.0f) < 1e-4f;
            check.True("normals of the scaled piece unit length", unit, "a normal is not unit length");
        }
        Renderer own = (Renderer)m_One.GetComponent(typeof(Renderer));
        check.True("one renderer on with the material", own != null && own.enabled && own.sharedMaterial == m_Red, "renderer");
        check.Equal("switched-off piece stays off", false, m_Off.enabled);
        int piecesOn = 0;
        foreach (Component r in m_One.GetComponentsInChildren(typeof(Renderer)))
            if (((Renderer)r).enabled && r.gameObject != m_One)
                piecesOn++;
        check.Equal("pieces off", 0, piecesOn);

        // Two materials: a child per material, vertex counts by material.
        int children = m_Two.transform.childCount;
        int red = 0, blue = 0;
        for (int i = 0; i < children; i++)
        {
            GameObject child = m_Two.transform.GetChild(i).gameObject;
            Mesh mesh = MeshOf(child);
            Renderer r = (Renderer)child.GetComponent(typeof(Renderer));
            if (child.name != GameTexts.CombinedChildName || mesh == null)
                continue;
            if (r.sharedMaterial == m_Red)
                red = mesh.vertexCount;
            if (r.sharedMaterial == m_Blue)
                blue = mesh.vertexCount;
        }
        check.Equal("two materials: children", 5, children);
        check.Equal("red vertices", 24, red);
        check.Equal("blue vertices", 48, blue);

        // An empty slot is left out; the rest is combined.
        Mesh rest = MeshOf(m_Empty);
        check.True("empty slot left out", rest != null && rest.vertexCount == 24, rest == null ? "nothing combined" : rest.vertexCount + " vertices");
        check.Done();
    }
}
