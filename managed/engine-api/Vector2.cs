// Two-component vectors: screen points, texture coordinates and GUI positions. Arithmetic is managed;
// == is approximate (squared distance below 1e-10), Equals is exact per component.
using System;
using System.Runtime.InteropServices;

namespace KreloEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Vector2
    {
        public float x, y;

        public Vector2(float x, float y) { this.x = x; this.y = y; }

        public float this[int index]
        {
            get
            {
                switch (index)
                {
                    case 0: return x;
                    case 1: return y;
                    default: throw new IndexOutOfRangeException("Invalid Vector2 index!");
                }
            }
        }

        public float sqrMagnitude { get { return x * x + y * y; } }
        public static float SqrMagnitude(Vector2 a) { return a.x * a.x + a.y * a.y; }
        public static Vector2 zero { get { return new Vector2(0f, 0f); } }

        public static Vector2 operator +(Vector2 a, Vector2 b) { return new Vector2(a.x + b.x, a.y + b.y); }
        public static Vector2 operator -(Vector2 a, Vector2 b) { return new Vector2(a.x - b.x, a.y - b.y); }
        public static Vector2 operator -(Vector2 a) { return new Vector2(-a.x, -a.y); }
        public static Vector2 operator *(Vector2 a, float d) { return new Vector2(a.x * d, a.y * d); }
        // The largest float below 1e-10: points closer than 1e-5 compare equal; NaN never does
        public static bool operator ==(Vector2 lhs, Vector2 rhs) { return SqrMagnitude(lhs - rhs) < 9.99999944e-11f; }
        // The language requires the pair: the negation of ==
        public static bool operator !=(Vector2 lhs, Vector2 rhs) { return !(lhs == rhs); }

        public static implicit operator Vector2(Vector3 v) { return new Vector2(v.x, v.y); }
        public static implicit operator Vector3(Vector2 v) { return new Vector3(v.x, v.y, 0f); }

        public override int GetHashCode() { return FloatBits.Hash(x, y); }

        public override bool Equals(object other)
        {
            if (!(other is Vector2))
                return false;
            Vector2 o = (Vector2)other;
            return x.Equals(o.x) && y.Equals(o.y);
        }

        public override string ToString() { return String.Format("({0:F1}, {1:F1})", x, y); }
    }
}
