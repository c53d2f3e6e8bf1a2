// Scripts that build and change meshes and read renderers; each probe returns what it saw, one
// "key=value" item after another.
using KreloEngine;

public static class MeshProbes
{
    static string Count(System.Array a) { return a == null ? "null" : a.Length.ToString(); }

    static string Caught(System.Action action)
    {
        try { action(); return "none"; }
        catch (System.Exception e) { return e.GetType().Name; }
    }

    public static string Channels()
    {
        Mesh mesh = new Mesh();
        string s = "";
        mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0) };
        s += "vertices=" + mesh.vertexCount + " normals=" + Count(mesh.normals) + " tangents=" + Count(mesh.tangents);
        Vector4 t = new Vector4(); t.x = 1; t.w = -1;
        mesh.tangents = new Vector4[] { t, t, t };
        Vector3 n = mesh.normals[2];
        s += " normal=" + n.x + "," + n.y + "," + n.z + " w=" + mesh.tangents[0].w;
        mesh.normals = new Vector3[0];
        s += " afterEmpty=" + Count(mesh.tangents);
        Vector2[] uv = new Vector2[3]; uv[1].x = 7;
        mesh.uv = uv;
        mesh.uv = new Vector2[2];
        s += " uv=" + Count(mesh.uv) + "," + mesh.uv[1].x;
        mesh.uv = null;
        s += " uvNull=" + Count(mesh.uv);
        Color c = new Color(); c.r = 1; c.a = 1;
        mesh.colors = new Color[] { c, c, c };
        s += " color=" + mesh.colors[0].r + "," + mesh.colors[0].g + "," + mesh.colors[0].a;
        s += " nullVertices=" + Caught(() => mesh.vertices = null) + " nullTangents=" + Caught(() => mesh.tangents = null);
        mesh.subMeshCount = 3;
        mesh.triangles = new int[] { 0, 1, 2 };
        s += " subMeshes=" + mesh.subMeshCount + " triangles=" + Count(mesh.triangles);
        s += " strip5=" + Count(mesh.GetTriangleStrip(5)) + " list0=" + Count(mesh.GetTriangles(0));
        mesh.SetTriangles(new int[] { 0, 1, 5 }, 0);
        s += " kept=" + mesh.triangles[2];
        mesh.SetTriangleStrip(new int[] { 0, 1, 2, 0 }, 0);
        s += " strip=" + Count(mesh.GetTriangleStrip(0));
        Bounds b = mesh.bounds;
        s += " bounds=" + b.center.x + "," + b.extents.y;
        BoneWeight w = new BoneWeight(); w.weight0 = 1; w.boneIndex1 = 4;
        mesh.boneWeights = new BoneWeight[] { w, w, w };
        s += " bone=" + mesh.boneWeights[1].boneIndex1;
        mesh.bindposes = new Matrix4x4[2];
        s += " poses=" + Count(mesh.bindposes);
        mesh.Clear();
        s += " cleared=" + mesh.vertexCount;
        return s;
    }

    public static string Filter(MeshFilter filter)
    {
        Mesh shared = filter.sharedMesh;
        Mesh first = filter.mesh;
        Mesh second = filter.mesh;
        string s = "same=" + (first == second) + " copy=" + (first != shared) + " name=" + first.name;
        s += " shared=" + (filter.sharedMesh == first);
        filter.sharedMesh = null;
        s += " none=" + (filter.sharedMesh == null);
        filter.mesh = shared;
        return s;
    }

    public static string Renderer(Renderer renderer)
    {
        renderer.lightmapIndex = 300;
        string s = "index=" + renderer.lightmapIndex;
        renderer.lightmapIndex = 7;
        s += "," + renderer.lightmapIndex;
        renderer.castShadows = false;
        renderer.enabled = false;
        s += " cast=" + renderer.castShadows + " enabled=" + renderer.enabled + " visible=" + renderer.isVisible;
        renderer.enabled = true;
        Vector4 tiling = new Vector4(); tiling.x = 2; tiling.w = 0.5f;
        renderer.lightmapTilingOffset = tiling;
        s += " tiling=" + renderer.lightmapTilingOffset.x + "," + renderer.lightmapTilingOffset.w;
        Bounds b = renderer.bounds;
        s += " bounds=" + b.center.x + "," + b.extents.x;
        return s;
    }

    public static string Planes()
    {
        Matrix4x4 m = new Matrix4x4();
        m.m00 = 1; m.m11 = 1; m.m22 = 1; m.m33 = 1;
        Plane[] planes = GeometryUtility.CalculateFrustumPlanes(m);
        Bounds inside = new Bounds(new Vector3(0, 0, 0), new Vector3(1, 1, 1));
        Bounds right = new Bounds(new Vector3(5, 0, 0), new Vector3(1, 1, 1));
        Bounds far = new Bounds(new Vector3(0, 0, 5), new Vector3(1, 1, 1));
        Plane[] four = new Plane[] { planes[0], planes[1], planes[2], planes[3] };
        string s = "inside=" + GeometryUtility.TestPlanesAABB(planes, inside);
        s += " right=" + GeometryUtility.TestPlanesAABB(planes, right) + " far=" + GeometryUtility.TestPlanesAABB(planes, far);
        s += " farFour=" + GeometryUtility.TestPlanesAABB(four, far);
        s += " nullPlanes=" + Caught(() => GeometryUtility.TestPlanesAABB(null, inside));
        return s;
    }

    public static string DeadMesh(Mesh mesh)
    {
        return "dead=" + Caught(() => mesh.RecalculateBounds());
    }
}
