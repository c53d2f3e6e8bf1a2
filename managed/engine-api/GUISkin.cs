// A GUI skin: the default font, the twenty styles the controls use, custom styles found by name and
// the text-editing settings. Lookups by name go through a cache built at the first lookup.
#pragma warning disable 649
using System;
using System.Collections;

namespace KreloEngine
{
    [Serializable, SerializePrivateVariables]
    public sealed class GUISettings
    {
        private bool m_DoubleClickSelectsWord = true;
        private bool m_TripleClickSelectsLine = true;
        private Color m_CursorColor = new Color(1, 1, 1, 1);
        private float m_CursorFlashSpeed = -1;
        private Color m_SelectionColor = new Color(0.5f, 0.5f, 1, 1);

        public bool doubleClickSelectsWord { get { return m_DoubleClickSelectsWord; } }
        public bool tripleClickSelectsLine { get { return m_TripleClickSelectsLine; } }
        public Color cursorColor { get { return m_CursorColor; } }
        // Seconds of one blink; a negative (or NaN) setting asks the platform.
        public float cursorFlashSpeed
        {
            get { return m_CursorFlashSpeed >= 0 ? m_CursorFlashSpeed : INTERNAL_CALL_Internal_GetCursorFlashSpeed(); }
        }
        public Color selectionColor { get { return m_SelectionColor; } }

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        private static extern float INTERNAL_CALL_Internal_GetCursorFlashSpeed();
    }

    [SerializePrivateVariables]
    public sealed class GUISkin : ScriptableObject
    {
        private Font m_Font;
        private GUIStyle m_box;
        private GUIStyle m_button;
        private GUIStyle m_toggle;
        private GUIStyle m_label;
        private GUIStyle m_textField;
        private GUIStyle m_textArea;
        private GUIStyle m_window;
        private GUIStyle m_horizontalSlider;
        private GUIStyle m_horizontalSliderThumb;
        private GUIStyle m_verticalSlider;
        private GUIStyle m_verticalSliderThumb;
        private GUIStyle m_horizontalScrollbar;
        private GUIStyle m_horizontalScrollbarThumb;
        private GUIStyle m_horizontalScrollbarLeftButton;
        private GUIStyle m_horizontalScrollbarRightButton;
        private GUIStyle m_verticalScrollbar;
        private GUIStyle m_verticalScrollbarThumb;
        private GUIStyle m_verticalScrollbarUpButton;
        private GUIStyle m_verticalScrollbarDownButton;
        private GUIStyle m_ScrollView;
        internal GUIStyle[] m_CustomStyles;
        private GUISettings m_Settings;
        [NonSerialized] private Hashtable m_StyleCache;

        private static GUIStyle s_ErrorStyle = new GUIStyle();

        private const string kDestroyedMessage = "The GUISkin was destroyed: its styles can't be looked up";

        public GUISkin()
        {
            m_CustomStyles = new GUIStyle[1];
            m_Settings = new GUISettings();
        }

        public Font font { get { return m_Font; } }
        public GUIStyle box { get { return m_box; } }
        public GUIStyle button { get { return m_button; } }
        public GUIStyle toggle { get { return m_toggle; } }
        public GUIStyle label { get { return m_label; } }
        public GUIStyle textField { get { return m_textField; } }
        public GUIStyle textArea { get { return m_textArea; } }
        public GUIStyle window { get { return m_window; } }
        public GUIStyle horizontalSlider { get { return m_horizontalSlider; } }
        public GUIStyle horizontalSliderThumb { get { return m_horizontalSliderThumb; } }
        public GUIStyle verticalSlider { get { return m_verticalSlider; } }
        public GUIStyle verticalSliderThumb { get { return m_verticalSliderThumb; } }
        public GUIStyle horizontalScrollbar { get { return m_horizontalScrollbar; } }
        public GUIStyle horizontalScrollbarThumb { get { return m_horizontalScrollbarThumb; } }
        public GUIStyle horizontalScrollbarLeftButton { get { return m_horizontalScrollbarLeftButton; } }
        public GUIStyle horizontalScrollbarRightButton { get { return m_horizontalScrollbarRightButton; } }
        public GUIStyle verticalScrollbar { get { return m_verticalScrollbar; } }
        public GUIStyle verticalScrollbarThumb { get { return m_verticalScrollbarThumb; } }
        public GUIStyle verticalScrollbarUpButton { get { return m_verticalScrollbarUpButton; } }
        public GUIStyle verticalScrollbarDownButton { get { return m_verticalScrollbarDownButton; } }
        public GUIStyle scrollView { get { return m_ScrollView; } }
        public GUIStyle[] customStyles { get { return m_CustomStyles; } }
        public GUISettings settings { get { return m_Settings; } }

        // The skin's font becomes the default of styles without one.
        internal void MakeCurrent()
        {
            GUIStyle.SetDefaultFont(m_Font);
        }

        private void Register(string name, GUIStyle style)
        {
            if (style == null)
                return;
            style.name = name;
            m_StyleCache[name] = style;
        }

        private void MakeStyleCache()
        {
            m_StyleCache = new Hashtable();
            Register("box", m_box);
            Register("button", m_button);
            Register("toggle", m_toggle);
            Register("label", m_label);
            Register("window", m_window);
            Register("textfield", m_textField);
            Register("textarea", m_textArea);
            Register("horizontalslider", m_horizontalSlider);
            Register("horizontalsliderthumb", m_horizontalSliderThumb);
            Register("verticalslider", m_verticalSlider);
            Register("verticalsliderthumb", m_verticalSliderThumb);
            Register("horizontalscrollbar", m_horizontalScrollbar);
            Register("horizontalscrollbarthumb", m_horizontalScrollbarThumb);
            Register("horizontalscrollbarleftbutton", m_horizontalScrollbarLeftButton);
            Register("horizontalscrollbarrightbutton", m_horizontalScrollbarRightButton);
            Register("verticalscrollbar", m_verticalScrollbar);
            Register("verticalscrollbarthumb", m_verticalScrollbarThumb);
            Register("verticalscrollbarupbutton", m_verticalScrollbarUpButton);
            Register("verticalscrollbardownbutton", m_verticalScrollbarDownButton);
            Register("scrollview", m_ScrollView);
            if (m_CustomStyles != null)
            {
                for (int i = 0; i < m_CustomStyles.Length; ++i)
                {
                    GUIStyle style = m_CustomStyles[i];
                    // An empty slot (a new skin holds one) or a nameless style can't be found by name
                    if (style == null || style.name == null)
                    {
                        if (style == null)
                            Debug.LogError("GUISkin '" + name + "': custom style slot " + i + " is empty; it is left out of the lookups");
                        continue;
                    }
                    m_StyleCache[style.name.ToLowerInvariant()] = style;
                }
            }
            s_ErrorStyle.stretchHeight = true;
            s_ErrorStyle.normal.textColor = new Color(1, 0, 0, 1);
        }

        public GUIStyle FindStyle(string styleName)
        {
            if (this == null)
            {
                Debug.LogError(kDestroyedMessage);
                return null;
            }
            if (m_StyleCache == null)
                MakeStyleCache();
            return (GUIStyle)m_StyleCache[styleName.ToLowerInvariant()];
        }

        public GUIStyle GetStyle(string styleName)
        {
            GUIStyle style = FindStyle(styleName);
            if (style != null)
                return style;
            Debug.LogWarning("Unable to find style '" + styleName + "' in skin '" + name + "' " +
                             (Event.current != null ? Event.current.type.ToString() : "<no event>"));
            return s_ErrorStyle;
        }

        public IEnumerator GetEnumerator()
        {
            if (m_StyleCache == null)
                MakeStyleCache();
            return m_StyleCache.Values.GetEnumerator();
        }
    }
}
