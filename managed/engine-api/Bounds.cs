// Axis-aligned boxes and planes with the memory image of their native twins (centre and half
// extents; normal and distance). The box tests are internal calls without a managed front end.
using System;
using System.Runtime.CompilerServices;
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

        // The box tests, registered without a managed caller in the player: callable by name (and by the tests)
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool INTERNAL_CALL_Internal_Contains(ref Bounds bounds, ref Vector3 point);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern float INTERNAL_CALL_Internal_SqrDistance(ref Bounds bounds, ref Vector3 point);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool INTERNAL_CALL_Internal_IntersectRay(ref Ray ray, ref Bounds bounds, out float distance);

        public override string ToString() { return String.Format("Center: {0}, Extents: {1}", center, extents); }
    }
    [StructLayout(LayoutKind.Sequential)] public struct Plane { public Vector3 normal; public float distance; }
}
