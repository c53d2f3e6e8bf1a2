// A ray: origin and direction, the memory image of the native ray.
using System;
using System.Runtime.InteropServices;

namespace KreloEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Ray
    {
        public Vector3 origin;
        public Vector3 direction;

        public override string ToString() { return String.Format("Origin: {0}, Dir: {1}", origin, direction); }
    }
}
