// The four margins of a GUI style (left, right, top, bottom). An offset that belongs to a style pushes
// the style to its native peer after every change.

using System;
using System.Runtime.InteropServices;

namespace KreloEngine
{
    // Sequential: the native style reads the four sides straight after the object header
    [Serializable, SerializePrivateVariables, StructLayout(LayoutKind.Sequential)]
    public class RectOffset
    {
        private int m_Left, m_Right, m_Top, m_Bottom;
        // The style whose margin this is; null for a free-standing offset
        [NonSerialized] internal GUIStyle m_Owner;

        public RectOffset() { }

        public int left { get { return m_Left; } set { m_Left = value; Changed(); } }
        public int right { get { return m_Right; } set { m_Right = value; Changed(); } }
        public int top { get { return m_Top; } set { m_Top = value; Changed(); } }
        public int bottom { get { return m_Bottom; } set { m_Bottom = value; Changed(); } }

        public int horizontal { get { return m_Left + m_Right; } }
        public int vertical { get { return m_Top + m_Bottom; } }

        // The rectangle grown by the margins
        public Rect Add(Rect rect)
        {
            return new Rect(rect.x - m_Left, rect.y - m_Top, rect.width + m_Left + m_Right, rect.height + m_Top + m_Bottom);
        }

        private void Changed()
        {
            if (m_Owner != null)
                m_Owner.Apply();
        }
    }
}
