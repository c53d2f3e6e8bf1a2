// One request of automatic layout: its minimum and maximum size, its share of extra space on each
// axis, the style whose margin separates it from its neighbours and the rectangle it was given.
using System;

namespace KreloEngine
{
    internal class GUILayoutEntry
    {
        private GUIStyle m_Style;
        public float minWidth;
        public float maxWidth;
        public float minHeight;
        public float maxHeight;
        public Rect rect = new Rect(0, 0, 0, 0);
        public int stretchWidth;
        public int stretchHeight;

        internal static int indent;

        public GUILayoutEntry(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style)
        {
            Init(minWidth, maxWidth, minHeight, maxHeight, style);
        }

        // The state the constructor gives (a reused entry starts from it again).
        protected void Init(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style)
        {
            rect = new Rect(0, 0, 0, 0);
            stretchWidth = 0;
            stretchHeight = 0;
            this.minWidth = minWidth;
            this.maxWidth = maxWidth;
            this.minHeight = minHeight;
            this.maxHeight = maxHeight;
            this.style = style ?? GUIStyle.none;
        }

        public GUIStyle style
        {
            get { return m_Style; }
            set { m_Style = value ?? GUIStyle.none; ApplyStyleSettings(m_Style); }
        }

        public virtual RectOffset margin { get { return m_Style.margin; } }

        public virtual void CalcWidth() { }
        public virtual void CalcHeight() { }

        public virtual void SetHorizontal(float x, float width)
        {
            rect.x = x;
            rect.width = width;
        }

        public virtual void SetVertical(float y, float height)
        {
            rect.y = y;
            rect.height = height;
        }

        protected virtual void ApplyStyleSettings(GUIStyle style)
        {
            stretchWidth = style.fixedWidth != 0 || float.IsNaN(style.fixedWidth) ? 0 : style.stretchWidth ? 1 : 0;
            stretchHeight = style.fixedHeight != 0 || float.IsNaN(style.fixedHeight) ? 0 : style.stretchHeight ? 1 : 0;
            m_Style = style;
        }

        public virtual void ApplyOptions(GUILayoutOption[] options)
        {
            if (options == null)
                return;
            foreach (GUILayoutOption option in options)
            {
                switch (option.type)
                {
                    case GUILayoutOption.Type.fixedWidth:
                        maxWidth = minWidth = (float)option.value;
                        stretchWidth = 0;
                        break;
                    case GUILayoutOption.Type.fixedHeight:
                        maxHeight = minHeight = (float)option.value;
                        stretchHeight = 0;
                        break;
                    case GUILayoutOption.Type.minWidth:
                        minWidth = (float)option.value;
                        if (!(maxWidth >= minWidth))
                            maxWidth = minWidth;
                        break;
                    case GUILayoutOption.Type.maxWidth:
                        maxWidth = (float)option.value;
                        if (!(minWidth <= maxWidth))
                            minWidth = maxWidth;
                        stretchWidth = 0;
                        break;
                    case GUILayoutOption.Type.minHeight:
                        minHeight = (float)option.value;
                        if (!(maxHeight >= minHeight))
                            maxHeight = minHeight;
                        break;
                    case GUILayoutOption.Type.maxHeight:
                        maxHeight = (float)option.value;
                        if (!(minHeight <= maxHeight))
                            minHeight = maxHeight;
                        stretchHeight = 0;
                        break;
                    case GUILayoutOption.Type.stretchWidth:
                        stretchWidth = (int)option.value;
                        break;
                    case GUILayoutOption.Type.stretchHeight:
                        stretchHeight = (int)option.value;
                        break;
                }
            }
            if (maxWidth != 0 && maxWidth < minWidth)
                maxWidth = minWidth;
            if (maxHeight != 0 && maxHeight < minHeight)
                maxHeight = minHeight;
        }

        protected static string Indentation() { return new string(' ', indent); }

        public override string ToString()
        {
            return Indentation() + (m_Style != null ? m_Style.name : "NULL") + ":" + GetType().Name + " (" + rect.x + ", " + rect.xMax + ", " +
                   rect.y + ", " + rect.yMax + ") - W: " + minWidth + "-" + maxWidth + (stretchWidth != 0 ? "+" : "") + ", H: " + minHeight +
                   "-" + maxHeight + (stretchHeight != 0 ? "+" : "");
        }
    }
}
