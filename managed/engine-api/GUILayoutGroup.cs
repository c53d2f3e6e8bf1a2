// The container of automatic layout: an entry holding child entries stacked vertically or side by
// side. The calculation passes run bottom-up (sizes and stretch weights), the placement passes
// top-down (rectangles); widths are finished before heights are calculated.
// resetCoords is for callers that place children from 0; nothing in the engine sets it
#pragma warning disable 649
using System;
using System.Collections.Generic;

namespace KreloEngine
{
    internal class GUILayoutGroup : GUILayoutEntry
    {
        public List<GUILayoutEntry> entries = new List<GUILayoutEntry>();
        private RectOffset m_Margin = new RectOffset();
        public bool isVertical = true;
        public bool resetCoords;
        public float spacing;
        public bool isWindow;
        public int windowID = -1;
        public int cursor;
        protected int stretchableCountX = 100;
        protected int stretchableCountY = 100;
        protected bool heightOptionsSet;
        protected bool widthOptionsSet;
        protected float childMinWidth = 100;
        protected float childMaxWidth = 100;
        protected float childMinHeight = 100;
        protected float childMaxHeight = 100;

        public GUILayoutGroup() : base(0, 0, 0, 0, GUIStyle.none) { }

        // Back to the state of a new group, its children dropped: a layout event rebuilds its tree in the
        // groups of the last one, without making new ones. Field values first, as the initialisers set
        // them before the base constructor applies the style.
        internal void Reset()
        {
            entries.Clear();
            m_Margin.left = m_Margin.right = m_Margin.top = m_Margin.bottom = 0;
            isVertical = true;
            resetCoords = false;
            spacing = 0;
            isWindow = false;
            windowID = -1;
            cursor = 0;
            stretchableCountX = stretchableCountY = 100;
            heightOptionsSet = widthOptionsSet = false;
            childMinWidth = childMaxWidth = childMinHeight = childMaxHeight = 100;
            Init(0, 0, 0, 0, GUIStyle.none);
        }

        public override RectOffset margin { get { return m_Margin; } }

        protected override void ApplyStyleSettings(GUIStyle style)
        {
            base.ApplyStyleSettings(style);
            RectOffset from = style.margin;
            m_Margin.left = from.left;
            m_Margin.right = from.right;
            m_Margin.top = from.top;
            m_Margin.bottom = from.bottom;
        }

        public override void ApplyOptions(GUILayoutOption[] options)
        {
            base.ApplyOptions(options);
            if (options == null)
                return;
            foreach (GUILayoutOption option in options)
            {
                switch (option.type)
                {
                    case GUILayoutOption.Type.fixedWidth:
                    case GUILayoutOption.Type.minWidth:
                    case GUILayoutOption.Type.maxWidth:
                        widthOptionsSet = true;
                        break;
                    case GUILayoutOption.Type.fixedHeight:
                    case GUILayoutOption.Type.minHeight:
                    case GUILayoutOption.Type.maxHeight:
                        heightOptionsSet = true;
                        break;
                    case GUILayoutOption.Type.spacing:
                        spacing = (int)option.value;
                        break;
                }
            }
        }

        public void ResetCursor() { cursor = 0; }

        private static bool IsSpace(GUILayoutEntry entry) { return ReferenceEquals(entry.style, GUILayoutUtility.s_SpaceStyle); }

        // One axis of the calculation: the children's block, the padding or the margins taken over, the
        // stretch weight and the fixed size. Stacking groups sum their children, the others take the widest.
        private void CalcAxis(bool horizontal)
        {
            RectOffset padding = style.padding;
            float padNear = horizontal ? padding.left : padding.top;
            float padFar = horizontal ? padding.right : padding.bottom;
            if (entries.Count == 0)
            {
                SetMinMax(horizontal, padNear + padFar, padNear + padFar);
                return;
            }
            float childMin = 0, childMax = 0;
            int stretchable = 0;
            int near = 0, far = 0;
            bool first = true;
            bool stacking = isVertical != horizontal;
            if (!stacking)
            {
                foreach (GUILayoutEntry e in entries)
                {
                    Calc(e, horizontal);
                    RectOffset m = e.margin;
                    int mNear = horizontal ? m.left : m.top, mFar = horizontal ? m.right : m.bottom;
                    if (!IsSpace(e))
                    {
                        if (first)
                        {
                            near = mNear;
                            far = mFar;
                            first = false;
                        }
                        else
                        {
                            near = Math.Min(near, mNear);
                            far = Math.Min(far, mFar);
                        }
                        float marginSum = horizontal ? mNear + mFar : 0;
                        childMin = Math.Max(Min(e, horizontal) + marginSum, childMin);
                        childMax = Math.Max(Max(e, horizontal) + marginSum, childMax);
                    }
                    stretchable += horizontal ? e.stretchWidth : e.stretchHeight;
                }
                if (horizontal)
                {
                    childMin -= near + far;
                    childMax -= near + far;
                }
            }
            else
            {
                int lastFar = 0;
                foreach (GUILayoutEntry e in entries)
                {
                    Calc(e, horizontal);
                    RectOffset m = e.margin;
                    int mNear = horizontal ? m.left : m.top, mFar = horizontal ? m.right : m.bottom;
                    if (!IsSpace(e))
                    {
                        int gap = 0;
                        if (first)
                            first = false;
                        else
                            gap = Math.Max(lastFar, mNear);
                        childMin += Min(e, horizontal) + spacing + gap;
                        childMax += Max(e, horizontal) + spacing + gap;
                        lastFar = mFar;
                    }
                    else
                    {
                        childMin += Min(e, horizontal);
                        childMax += Max(e, horizontal);
                    }
                    stretchable += horizontal ? e.stretchWidth : e.stretchHeight;
                }
                childMin -= spacing;
                childMax -= spacing;
                RectOffset firstMargin = entries[0].margin;
                near = horizontal ? firstMargin.left : firstMargin.top;
                far = lastFar;
            }
            float padN = 0, padF = 0;
            if (style != GUIStyle.none || (horizontal ? heightOptionsSet : widthOptionsSet))
            {
                padN = Math.Max(padNear, near);
                padF = Math.Max(padFar, far);
            }
            else if (horizontal)
            {
                m_Margin.left = near;
                m_Margin.right = far;
            }
            else
            {
                m_Margin.top = near;
                m_Margin.bottom = far;
            }
            if (horizontal)
            {
                childMinWidth = childMin;
                childMaxWidth = childMax;
                stretchableCountX = stretchable;
                FinishAxis(ref minWidth, ref maxWidth, ref stretchWidth, childMin, childMax, padN + padF, stretchable, style.stretchWidth, style.fixedWidth);
            }
            else
            {
                childMinHeight = childMin;
                childMaxHeight = childMax;
                stretchableCountY = stretchable;
                FinishAxis(ref minHeight, ref maxHeight, ref stretchHeight, childMin, childMax, padN + padF, stretchable, style.stretchHeight,
                           style.fixedHeight);
            }
        }

        // The group's own size on one axis: its children's block and padding, no stretch under a
        // maximum of its own, then the style's fixed size.
        private static void FinishAxis(ref float min, ref float max, ref int stretch, float childMin, float childMax, float padding, int stretchable,
                                       bool styleStretches, float styleFixed)
        {
            min = Math.Max(min, childMin + padding);
            if (max == 0)
            {
                stretch += stretchable + (styleStretches ? 1 : 0);
                max = childMax + padding;
            }
            else
                stretch = 0;
            max = Math.Max(max, min);
            if (styleFixed != 0)
            {
                max = min = styleFixed;
                stretch = 0;
            }
        }

        private static void Calc(GUILayoutEntry e, bool horizontal)
        {
            if (horizontal)
                e.CalcWidth();
            else
                e.CalcHeight();
        }

        private static float Min(GUILayoutEntry e, bool horizontal) { return horizontal ? e.minWidth : e.minHeight; }
        private static float Max(GUILayoutEntry e, bool horizontal) { return horizontal ? e.maxWidth : e.maxHeight; }

        private void SetMinMax(bool horizontal, float min, float max)
        {
            if (horizontal)
            {
                minWidth = min;
                maxWidth = max;
            }
            else
            {
                minHeight = min;
                maxHeight = max;
            }
        }

        public override void CalcWidth() { CalcAxis(true); }
        public override void CalcHeight() { CalcAxis(false); }

        // One axis of the placement: across the stacking axis every child gets the group's extent, along
        // it the children share the extent by their sizes and stretch weights.
        private void PlaceAxis(bool horizontal, float position, float extent)
        {
            RectOffset padding = style.padding;
            float padNear = horizontal ? padding.left : padding.top;
            float padFar = horizontal ? padding.right : padding.bottom;
            bool stacking = isVertical != horizontal;
            if (!stacking)
            {
                if (style != GUIStyle.none)
                {
                    foreach (GUILayoutEntry e in entries)
                    {
                        RectOffset m = e.margin;
                        float l = Math.Max(horizontal ? m.left : m.top, padNear);
                        float r = Math.Max(horizontal ? m.right : m.bottom, padFar);
                        float w = extent - r - l;
                        Place(e, horizontal, position + l, Stretches(e, horizontal) ? w : Mathf.Clamp(w, Min(e, horizontal), Max(e, horizontal)));
                    }
                }
                else
                {
                    float ownNear = horizontal ? m_Margin.left : m_Margin.top;
                    float ownFar = horizontal ? m_Margin.right : m_Margin.bottom;
                    float x0 = position - ownNear;
                    float w0 = extent + ownNear + ownFar;
                    foreach (GUILayoutEntry e in entries)
                    {
                        RectOffset m = e.margin;
                        float mNear = horizontal ? m.left : m.top, mFar = horizontal ? m.right : m.bottom;
                        float w = w0 - (mNear + mFar);
                        Place(e, horizontal, x0 + mNear, Stretches(e, horizontal) ? w : Mathf.Clamp(w, Min(e, horizontal), Max(e, horizontal)));
                    }
                }
                return;
            }
            if (style != GUIStyle.none)
            {
                float padN = padNear, padF = padFar;
                if (entries.Count > 0)
                {
                    RectOffset firstMargin = entries[0].margin, lastMargin = entries[entries.Count - 1].margin;
                    padN = Math.Max(padN, horizontal ? firstMargin.left : firstMargin.top);
                    padF = Math.Max(padF, horizontal ? lastMargin.right : lastMargin.bottom);
                }
                position += padN;
                extent -= padF + padN;
            }
            float avail = extent - spacing * (entries.Count - 1);
            float childMin = horizontal ? childMinWidth : childMinHeight;
            float childMax = horizontal ? childMaxWidth : childMaxHeight;
            int stretchable = horizontal ? stretchableCountX : stretchableCountY;
            float t = 0;
            if (childMin != childMax)
                t = Mathf.Clamp((avail - childMin) / (childMax - childMin), 0, 1);
            float extra = 0;
            if (avail > childMax && stretchable > 0)
                extra = (avail - childMax) / stretchable;
            int lastFar = 0;
            bool first = true;
            foreach (GUILayoutEntry e in entries)
            {
                float size = Mathf.Lerp(Min(e, horizontal), Max(e, horizontal), t) + extra * (horizontal ? e.stretchWidth : e.stretchHeight);
                if (!IsSpace(e))
                {
                    RectOffset m = e.margin;
                    int nearMargin = 0;
                    if (first)
                        first = false;
                    else
                        nearMargin = horizontal ? m.left : m.top;
                    position += Math.Max(lastFar, nearMargin);
                    lastFar = horizontal ? m.right : m.bottom;
                }
                Place(e, horizontal, Mathf.Round(position), Mathf.Round(size));
                position += size + spacing;
            }
        }

        private static bool Stretches(GUILayoutEntry e, bool horizontal) { return (horizontal ? e.stretchWidth : e.stretchHeight) != 0; }

        private static void Place(GUILayoutEntry e, bool horizontal, float position, float extent)
        {
            if (horizontal)
                e.SetHorizontal(position, extent);
            else
                e.SetVertical(position, extent);
        }

        public override void SetHorizontal(float x, float width)
        {
            base.SetHorizontal(x, width);
            if (resetCoords)
                x = 0;
            PlaceAxis(true, x, width);
        }

        public override void SetVertical(float y, float height)
        {
            base.SetVertical(y, height);
            if (entries.Count == 0)
                return;
            if (resetCoords)
                y = 0;
            PlaceAxis(false, y, height);
        }

        public override string ToString()
        {
            string prefix = Indentation();
            string text = prefix + base.ToString() + " [" + childMinHeight + "]\n";
            indent += 4;
            foreach (GUILayoutEntry entry in entries)
                text += entry.ToString() + "\n";
            indent -= 4;
            return text + prefix + "]";
        }
    }
}
