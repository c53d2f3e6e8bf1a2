// A ray: origin and normalised direction, the memory image of the native ray.
using System.Runtime.InteropServices;

namespace KreloEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Ray
    {
        public Vector3 origin;
        public Vector3 direction;
    }
}
