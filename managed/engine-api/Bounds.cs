// Axis-aligned boxes and planes with the memory image of their native twins (centre and half
// extents; normal and distance).
using System.Runtime.InteropServices;

namespace KreloEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Bounds
    {
        public Vector3 center, extents;
        public Bounds(Vector3 center, Vector3 size)
        {
            this.center = center;
            extents = new Vector3(size.x * 0.5f, size.y * 0.5f, size.z * 0.5f);
        }
    }
    [StructLayout(LayoutKind.Sequential)] public struct Plane { public Vector3 normal; public float distance; }
}
