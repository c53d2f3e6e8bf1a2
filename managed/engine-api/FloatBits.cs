// The raw bit pattern of a float, read without unsafe code, and the hash codes of the value types made
// from these patterns (so 0 and -0 hash differently, and each NaN by its own bits): first XOR
// (second << 2) XOR (third >> 2) XOR (fourth >> 1).
using System.Runtime.InteropServices;

namespace KreloEngine
{
    [StructLayout(LayoutKind.Explicit)]
    internal struct FloatBits
    {
        [FieldOffset(0)] private float m_Float;
        [FieldOffset(0)] private int m_Int;

        public static int Of(float value)
        {
            FloatBits bits = new FloatBits();
            bits.m_Float = value;
            return bits.m_Int;
        }

        public static int Hash(float a, float b) { return Of(a) ^ (Of(b) << 2); }
        public static int Hash(float a, float b, float c) { return Hash(a, b) ^ (Of(c) >> 2); }
        public static int Hash(float a, float b, float c, float d) { return Hash(a, b, c) ^ (Of(d) >> 1); }
    }
}
