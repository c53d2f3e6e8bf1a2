// Screen and GUI rectangles: position and size stored, edges derived (xMax = x + width). Contains
// takes the left and top edges as inside and the right and bottom edges as outside.
using System;
using System.Runtime.InteropServices;

namespace KreloEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Rect
    {
        private float m_XMin, m_YMin, m_Width, m_Height;

        public Rect(float left, float top, float width, float height)
        {
            m_XMin = left;
            m_YMin = top;
            m_Width = width;
            m_Height = height;
        }
        public Rect(Rect source)
        {
            m_XMin = source.m_XMin;
            m_YMin = source.m_YMin;
            m_Width = source.m_Width;
            m_Height = source.m_Height;
        }

        public float x { get { return m_XMin; } set { m_XMin = value; } }
        public float y { get { return m_YMin; } set { m_YMin = value; } }
        public float width { get { return m_Width; } set { m_Width = value; } }
        public float height { get { return m_Height; } set { m_Height = value; } }

        // Moving a near edge keeps the far edge where it is
        public float xMin
        {
            get { return m_XMin; }
            set { float oldXMax = xMax; m_XMin = value; m_Width = oldXMax - m_XMin; }
        }
        public float yMin
        {
            get { return m_YMin; }
            set { float oldYMax = yMax; m_YMin = value; m_Height = oldYMax - m_YMin; }
        }
        public float xMax { get { return m_Width + m_XMin; } set { m_Width = value - m_XMin; } }
        public float yMax { get { return m_Height + m_YMin; } set { m_Height = value - m_YMin; } }

        public bool Contains(Vector2 point)
        {
            return point.x >= xMin && point.x < xMax && point.y >= yMin && point.y < yMax;
        }

        // A NaN field differs from everything, itself included
        public static bool operator !=(Rect lhs, Rect rhs)
        {
            return lhs.x != rhs.x || lhs.y != rhs.y || lhs.width != rhs.width || lhs.height != rhs.height;
        }
        // The language requires the pair: the negation of !=
        public static bool operator ==(Rect lhs, Rect rhs) { return !(lhs != rhs); }

        public override int GetHashCode() { return FloatBits.Hash(x, width, y, height); }

        public override bool Equals(object other)
        {
            if (!(other is Rect))
                return false;
            Rect o = (Rect)other;
            return x.Equals(o.x) && y.Equals(o.y) && width.Equals(o.width) && height.Equals(o.height);
        }

        public override string ToString()
        {
            return String.Format("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", new object[] { x, y, width, height });
        }
    }
}
