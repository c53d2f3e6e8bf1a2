// Value types with the memory image of their native twins.
using System.Runtime.InteropServices;

namespace KreloEngine
{
    [StructLayout(LayoutKind.Sequential)] public struct Vector2 { public float x, y; }
    [StructLayout(LayoutKind.Sequential)]
    public struct Vector3
    {
        public float x, y, z;
        public Vector3(float x, float y, float z) { this.x = x; this.y = y; this.z = z; }
    }
    [StructLayout(LayoutKind.Sequential)] public struct Vector4 { public float x, y, z, w; }
    [StructLayout(LayoutKind.Sequential)] public struct Quaternion { public float x, y, z, w; }
    [StructLayout(LayoutKind.Sequential)] public struct Rect { public float x, y, width, height; }
    [StructLayout(LayoutKind.Sequential)] public struct Color { public float r, g, b, a; }
    [StructLayout(LayoutKind.Sequential)]
    public struct Matrix4x4
    {
        public float m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33;
    }
    [StructLayout(LayoutKind.Sequential)] public struct Resolution { public int width, height, refreshRate; }
    [StructLayout(LayoutKind.Sequential)]
    public struct BoneWeight
    {
        public float weight0, weight1, weight2, weight3;
        public int boneIndex0, boneIndex1, boneIndex2, boneIndex3;
    }
    [StructLayout(LayoutKind.Sequential)]
    public struct Particle
    {
        public Vector3 position, velocity;
        public float energy, startEnergy, size, rotation, angularVelocity;
        public Color color;
    }
    [StructLayout(LayoutKind.Sequential)]
    public struct RaycastHit
    {
        public Vector3 point, normal;
        public int faceID;
        public float distance;
        public Vector2 uv;
        public Collider collider;
    }
    [StructLayout(LayoutKind.Sequential)]
    public struct ContactPoint { public Vector3 point, normal; public Collider thisCollider, otherCollider; }
    [StructLayout(LayoutKind.Sequential)]
    public struct TreeInstance
    {
        public Vector3 position;
        public float widthScale, heightScale;
        public Color color, lightmapColor;
        public int prototypeIndex;
    }
}
