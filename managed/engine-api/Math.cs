// Records with the memory image of their native twins: resolutions, bone weights, script particles,
// ray and contact hits, and the sortable tree instance.
using System;
using System.Runtime.InteropServices;

namespace KreloEngine
{
    [StructLayout(LayoutKind.Sequential)] public struct Resolution { public int width, height, refreshRate; }
    [StructLayout(LayoutKind.Sequential)]
    public struct BoneWeight
    {
        public float weight0, weight1, weight2, weight3;
        public int boneIndex0, boneIndex1, boneIndex2, boneIndex3;
    }
    // A particle as scripts see it: life left in seconds, colour as floats (48 bytes).
    [StructLayout(LayoutKind.Sequential)]
    public struct Particle
    {
        public Vector3 position, velocity;
        public float size, energy;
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
    // A sortable record of nine 32-bit fields; only the last, the sort key, is read (larger keys sort first).
    [StructLayout(LayoutKind.Sequential)]
    public struct TreeInstance : IComparable
    {
        public Vector3 position;
        public float widthScale, heightScale;
        public uint color, lightmapColor;
        public int prototypeIndex;
        public float temporaryDistance;

        // 1 when this key is at most the other's (or either is NaN), else -1: equal keys never give 0
        public int CompareTo(object other)
        {
            TreeInstance o = (TreeInstance)other;
            return temporaryDistance > o.temporaryDistance ? -1 : 1;
        }
    }
}
