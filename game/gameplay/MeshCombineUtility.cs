// Builds one mesh from a list of mesh instances (a mesh, one of its sub-meshes and a placement matrix):
// positions, normals, tangents and both texture-coordinate sets go into shared arrays, instance after
// instance, and the indices into one triangle list or one triangle strip joined by degenerate triangles.
using KreloEngine;

public class MeshCombineUtility
{
    public struct MeshInstance
    {
        public Mesh sourceMesh;
        public int subMeshSlot;
        public Matrix4x4 placement;
    }

    // The copies run over the source's length but advance the offset by the vertex count, so a mesh
    // without (say) normals leaves zeros at its vertices and the next mesh still starts at its place.
    public static void CopyPoints(int vertexCount, Vector3[] src, Vector3[] dst, ref int offset, Matrix4x4 m)
    {
        for (int i = 0; i < src.Length; i++)
            dst[offset + i] = m.MultiplyPoint(src[i]);
        offset += vertexCount;
    }

    public static void CopyDirections(int vertexCount, Vector3[] src, Vector3[] dst, ref int offset, Matrix4x4 m)
    {
        for (int i = 0; i < src.Length; i++)
            dst[offset + i] = m.MultiplyVector(src[i]).normalized;
        offset += vertexCount;
    }

    public static void CopyCoords(int vertexCount, Vector2[] src, Vector2[] dst, ref int offset)
    {
        for (int i = 0; i < src.Length; i++)
            dst[offset + i] = src[i];
        offset += vertexCount;
    }

    public static void CopyTangentFrames(int vertexCount, Vector4[] src, Vector4[] dst, ref int offset, Matrix4x4 m)
    {
        for (int i = 0; i < src.Length; i++)
        {
            Vector3 v = m.MultiplyVector(new Vector3(src[i].x, src[i].y, src[i].z)).normalized;
            dst[offset + i] = new Vector4(v.x, v.y, v.z, src[i].w);
        }
        offset += vertexCount;
    }

    static bool HasMesh(MeshInstance instance) { return instance.sourceMesh != null; }

    // The normals' matrix of a placement: its inverse, transposed.
    static Matrix4x4 NormalMatrix(MeshInstance instance) { return instance.placement.inverse.transpose; }

    public static Mesh Combine(MeshInstance[] instances, bool strips)
    {
        // 1-2. Count vertices and indices; one sub-mesh without a strip makes the whole a triangle list.
        int vertexCount = 0, triangleCount = 0, stripCount = 0;
        foreach (MeshInstance instance in instances)
        {
            if (!HasMesh(instance))
                continue;
            vertexCount += instance.sourceMesh.vertexCount;
            if (!strips)
                continue;
            int s = instance.sourceMesh.GetTriangleStrip(instance.subMeshSlot).Length;
            if (s == 0)
            {
                strips = false;
                continue;
            }
            if (stripCount != 0)
                stripCount += (stripCount & 1) == 1 ? 3 : 2;
            stripCount += s;
        }
        if (!strips)
            foreach (MeshInstance instance in instances)
                if (HasMesh(instance))
                    triangleCount += instance.sourceMesh.GetTriangles(instance.subMeshSlot).Length;

        // 3-7. The vertex channels.
        Vector3[] vertices = new Vector3[vertexCount], normals = new Vector3[vertexCount];
        Vector4[] tangents = new Vector4[vertexCount];
        Vector2[] uv = new Vector2[vertexCount], uv2 = new Vector2[vertexCount];
        int[] triangles = new int[triangleCount], strip = new int[stripCount];
        int points = 0, directions = 0, frames = 0, coords = 0, coords2 = 0;
        foreach (MeshInstance instance in instances)
        {
            if (!HasMesh(instance))
                continue;
            Mesh mesh = instance.sourceMesh;
            int count = mesh.vertexCount;
            CopyPoints(count, mesh.vertices, vertices, ref points, instance.placement);
            CopyDirections(count, mesh.normals, normals, ref directions, NormalMatrix(instance));
            CopyTangentFrames(count, mesh.tangents, tangents, ref frames, NormalMatrix(instance));
            CopyCoords(count, mesh.uv, uv, ref coords);
            CopyCoords(count, mesh.uv2Alias, uv2, ref coords2);
        }

        // 8. The indices, offset to each instance's first vertex.
        int vertexOffset = 0, triangleOffset = 0, stripOffset = 0;
        foreach (MeshInstance instance in instances)
        {
            if (!HasMesh(instance))
                continue;
            if (strips)
            {
                int[] input = instance.sourceMesh.GetTriangleStrip(instance.subMeshSlot);
                if (stripOffset != 0)
                {
                    strip[stripOffset] = strip[stripOffset - 1];
                    strip[stripOffset + 1] = input[0] + vertexOffset;
                    if ((stripOffset & 1) == 1)
                    {
                        strip[stripOffset + 2] = input[0] + vertexOffset;
                        stripOffset += 3;
                    }
                    else
                        stripOffset += 2;
                }
                for (int i = 0; i < input.Length; i++)
                    strip[stripOffset + i] = input[i] + vertexOffset;
                stripOffset += input.Length;
            }
            else
            {
                int[] input = instance.sourceMesh.GetTriangles(instance.subMeshSlot);
                for (int i = 0; i < input.Length; i++)
                    triangles[triangleOffset + i] = input[i] + vertexOffset;
                triangleOffset += input.Length;
            }
            vertexOffset += instance.sourceMesh.vertexCount;
        }

        // 9. The mesh.
        Mesh combined = new Mesh();
        combined.name = GameTexts.CombinedMeshName;
        combined.vertices = vertices;
        combined.normals = normals;
        combined.uv = uv;
        combined.uv2Alias = uv2;
        combined.tangents = tangents;
        if (strips)
            combined.SetTriangleStrip(strip, 0);
        else
            combined.triangles = triangles;
        return combined;
    }
}
