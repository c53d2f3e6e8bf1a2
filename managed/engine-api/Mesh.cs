// Meshes and mesh filters as scripts see them: channel arrays copied in and out of the native mesh.
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public sealed class Mesh : Object
    {
        public Mesh() { Internal_Create(this); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_Create(Mesh mono);
        private static void Internal_Create(Mesh mono) { INTERNAL_CALL_Internal_Create(mono); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Clear(Mesh self);
        public void Clear() { INTERNAL_CALL_Clear(this); }

        public extern Vector3[] vertices
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern Vector3[] normals
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern Vector4[] tangents
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern Vector2[] uv
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern Vector2[] uv2
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public Vector2[] uv2Alias { get { return uv2; } set { uv2 = value; } }
        public extern Color[] colors
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern BoneWeight[] boneWeights
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern Matrix4x4[] bindposes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern Bounds bounds
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern int vertexCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int subMeshCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern int[] triangles
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_RecalculateBounds(Mesh self);
        public void RecalculateBounds() { INTERNAL_CALL_RecalculateBounds(this); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_RecalculateNormals(Mesh self);
        public void RecalculateNormals() { INTERNAL_CALL_RecalculateNormals(this); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Optimize(Mesh self);
        public void Optimize() { INTERNAL_CALL_Optimize(this); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int[] INTERNAL_CALL_GetTriangles(Mesh self, int submesh);
        public int[] GetTriangles(int submesh) { return INTERNAL_CALL_GetTriangles(this, submesh); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetTriangles(Mesh self, int[] triangles, int submesh);
        public void SetTriangles(int[] triangles, int submesh) { INTERNAL_CALL_SetTriangles(this, triangles, submesh); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int[] INTERNAL_CALL_GetTriangleStrip(Mesh self, int submesh);
        public int[] GetTriangleStrip(int submesh) { return INTERNAL_CALL_GetTriangleStrip(this, submesh); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetTriangleStrip(Mesh self, int[] triangles, int submesh);
        public void SetTriangleStrip(int[] triangles, int submesh) { INTERNAL_CALL_SetTriangleStrip(this, triangles, submesh); }
    }

    public sealed class MeshFilter : Component
    {
        public extern Mesh mesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern Mesh sharedMesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
