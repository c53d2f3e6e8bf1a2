// The managed GUI style and its eight looks. Every style owns a native peer that draws and measures;
// the managed object keeps its own copy of the settings and pushes them all with Apply, and turns a
// control's state (hot and keyboard control, mouse) into the four flags the native drawing takes.
#pragma warning disable 649
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public enum TextAnchor { UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight }
    public enum TextClipping { Overflow = 0, Clip = 1 }
    public enum ImagePosition { ImageLeft = 0, ImageAbove = 1, ImageOnly = 2, TextOnly = 3 }

    [Serializable, SerializePrivateVariables]
    public sealed class GUIStyleState
    {
        // Read by the native style's Apply under these names
        private Texture2D m_Background;
        private Color m_TextColor = new Color(0, 0, 0, 1);
        [NonSerialized] internal GUIStyle m_Owner;

        public Texture2D background { get { return m_Background; } set { m_Background = value; Changed(); } }
        public Color textColor { get { return m_TextColor; } set { m_TextColor = value; Changed(); } }

        private void Changed()
        {
            if (m_Owner != null)
                m_Owner.Apply();
        }
    }

    [Serializable, SerializePrivateVariables]
    public sealed class GUIStyle
    {
        // The native peer: made by Init, freed (and this field cleared) by Cleanup.
        [NonSerialized] private IntPtr m_Ptr;
        private string m_Name;
        private GUIStyleState m_Normal = new GUIStyleState();
        private GUIStyleState m_Hover = new GUIStyleState();
        private GUIStyleState m_Active = new GUIStyleState();
        private GUIStyleState m_Focused = new GUIStyleState();
        private GUIStyleState m_OnNormal = new GUIStyleState();
        private GUIStyleState m_OnHover = new GUIStyleState();
        private GUIStyleState m_OnActive = new GUIStyleState();
        private GUIStyleState m_OnFocused = new GUIStyleState();
        private RectOffset m_Border = new RectOffset();
        private RectOffset m_Padding = new RectOffset();
        private RectOffset m_Margin = new RectOffset();
        private RectOffset m_Overflow = new RectOffset();
        private Font m_Font;
        private int m_ImagePosition;
        private int m_Alignment;
        private bool m_WordWrap;
        private int m_TextClipping = (int)TextClipping.Clip;
        private Vector2 m_ContentOffset;
        private float m_FixedWidth;
        private float m_FixedHeight;
        private bool m_StretchWidth = true;
        private bool m_StretchHeight;

        // Whether keyboard focus is shown; false while a window that is not the focused one draws.
        public static bool showKeyboardFocus = true;
        private static GUIStyle s_None;

        // Styles whose finalizer ran, kept alive until the main thread frees their peers.
        private static readonly List<GUIStyle> s_Finalized = new List<GUIStyle>();
        // Set with the queue's lock held when a style is queued.
        private static volatile bool s_FinalizedPending;

        public GUIStyle()
        {
            INTERNAL_CALL_Init(this);
            SetOwners();
        }

        // Runs on the collector's thread, where the engine may not be touched: it only queues the style
        // (keeping it alive) for ReleaseFinalizedPeers.
        ~GUIStyle()
        {
            List<GUIStyle> queue = s_Finalized;
            if (m_Ptr == IntPtr.Zero || queue == null)
                return;
            lock (queue)
            {
                queue.Add(this);
                s_FinalizedPending = true;
            }
        }

        // Frees the peers of the styles finalized since the last call; the GUI pass calls it on the main
        // thread before it starts.
        internal static void ReleaseFinalizedPeers()
        {
            // Most passes find nothing queued and take no lock; a style queued meanwhile waits a pass.
            if (!s_FinalizedPending)
                return;
            GUIStyle[] released;
            lock (s_Finalized)
            {
                s_FinalizedPending = false;
                if (s_Finalized.Count == 0)
                    return;
                released = s_Finalized.ToArray();
                s_Finalized.Clear();
            }
            foreach (GUIStyle style in released)
                INTERNAL_CALL_Cleanup(style);
        }

        // The states and offsets re-apply this style when they change; also after a load replaced them.
        private void SetOwners()
        {
            GUIStyleState[] states = { m_Normal, m_Hover, m_Active, m_Focused, m_OnNormal, m_OnHover, m_OnActive, m_OnFocused };
            foreach (GUIStyleState state in states)
                if (state != null)
                    state.m_Owner = this;
            RectOffset[] offsets = { m_Border, m_Padding, m_Margin, m_Overflow };
            foreach (RectOffset offset in offsets)
                if (offset != null)
                    offset.m_Owner = this;
        }

        // Pushes every setting to the native peer; the host calls it after loading a style's fields.
        internal void Apply()
        {
            SetOwners();
            INTERNAL_CALL_Internal_ApplyToCache(m_Ptr, m_Font, m_Normal, m_Hover, m_Active, m_Focused, m_OnNormal, m_OnHover, m_OnActive,
                                                m_OnFocused, m_Border, m_Padding, m_Margin, m_Overflow, m_WordWrap, m_Alignment,
                                                m_TextClipping, ref m_ContentOffset, m_ImagePosition, m_FixedWidth, m_FixedHeight);
        }

        public string name { get { return m_Name; } set { m_Name = value; } }
        public GUIStyleState normal { get { return m_Normal; } }
        public GUIStyleState hover { get { return m_Hover; } }
        public GUIStyleState active { get { return m_Active; } }
        public GUIStyleState focused { get { return m_Focused; } }
        public GUIStyleState onNormal { get { return m_OnNormal; } }
        public GUIStyleState onHover { get { return m_OnHover; } }
        public GUIStyleState onActive { get { return m_OnActive; } }
        public GUIStyleState onFocused { get { return m_OnFocused; } }
        public RectOffset border { get { return m_Border; } }
        public RectOffset padding { get { return m_Padding; } }
        public RectOffset margin { get { return m_Margin; } }
        public RectOffset overflow { get { return m_Overflow; } }
        public Font font { get { return m_Font; } }
        public TextAnchor alignment { get { return (TextAnchor)m_Alignment; } set { m_Alignment = (int)value; Apply(); } }
        public bool wordWrap { get { return m_WordWrap; } }
        public float fixedWidth { get { return m_FixedWidth; } }
        public float fixedHeight { get { return m_FixedHeight; } }
        public bool stretchWidth { get { return m_StretchWidth; } set { m_StretchWidth = value; Apply(); } }
        public bool stretchHeight { get { return m_StretchHeight; } set { m_StretchHeight = value; Apply(); } }
        public float lineHeight { get { return Mathf.Round(INTERNAL_CALL_Internal_GetLineHeight(m_Ptr)); } }

        // The empty style of controls given none.
        public static GUIStyle none { get { if (s_None == null) s_None = new GUIStyle(); return s_None; } }

        public void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            INTERNAL_CALL_Internal_Draw(m_Ptr, ref position, "", null, isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, GUIContent content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            INTERNAL_CALL_Internal_Draw(m_Ptr, ref position, content.text, content.image, isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, GUIContent content, int controlID) { Draw(position, content, controlID, false); }

        // The four flags from the control's state: hover only while no other control is hot and the
        // mouse is inside the clip; active only while pressed and enabled.
        public void Draw(Rect position, GUIContent content, int controlID, bool on)
        {
            Event evt = Event.current;
            bool inside = position.Contains(evt.mousePosition);
            bool hoverable = inside && GUIClip.enabled;
            int hot = GUIUtility.hotControl;
            bool isHover = hoverable && (hot == controlID || hot == 0);
            if (hoverable)
                GUIUtility.mouseUsed = true;
            bool isActive = hot == controlID && GUI.enabled && inside;
            bool hasFocus = GUIUtility.keyboardControl == controlID && GUI.enabled && showKeyboardFocus;
            INTERNAL_CALL_Internal_Draw(m_Ptr, ref position, content.text, content.image, isHover, isActive, on, hasFocus);
        }

        // The content with the text cursor (blinking by the skin's flash speed) or the selection.
        public void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter, int lastSelectedCharacter)
        {
            Color cursorColor = new Color(0, 0, 0, 0);
            GUISettings settings = GUI.skin.settings;
            float speed = settings.cursorFlashSpeed;
            float phase = speed != 0 ? ((Time.realtimeSinceStartup - GetCursorFlashOffset()) % speed) / speed : 0;
            if (speed == 0 || phase < 0.5f)
                cursorColor = settings.cursorColor;
            bool isHover = position.Contains(Event.current.mousePosition);
            bool isActive = GUIUtility.hotControl == controlID;
            bool hasFocus = GUIUtility.keyboardControl == controlID && showKeyboardFocus;
            Color selectionColor = settings.selectionColor;
            INTERNAL_CALL_Internal_DrawWithTextSelection(m_Ptr, ref position, content.text, content.image, isHover, isActive, false, hasFocus,
                                                         firstSelectedCharacter, lastSelectedCharacter, ref cursorColor, ref selectionColor);
        }

        public Vector2 GetCursorPixelPosition(Rect position, GUIContent content, int cursorStringIndex)
        {
            Vector2 result;
            INTERNAL_CALL_Internal_GetCursorPixelPosition(m_Ptr, ref position, content.text, content.image, cursorStringIndex, out result);
            return result;
        }

        public int GetCursorStringIndex(Rect position, GUIContent content, Vector2 cursorPixelPosition)
        {
            return INTERNAL_CALL_Internal_GetCursorStringIndex(m_Ptr, ref position, content.text, content.image, ref cursorPixelPosition);
        }

        public Vector2 CalcSize(GUIContent content)
        {
            Vector2 size;
            INTERNAL_CALL_Internal_CalcSize(m_Ptr, content.text, content.image, out size);
            return size;
        }

        public float CalcHeight(GUIContent content, float width)
        {
            return INTERNAL_CALL_Internal_CalcHeight(m_Ptr, content.text, content.image, width);
        }

        public void CalcMinMaxWidth(GUIContent content, out float minWidth, out float maxWidth)
        {
            INTERNAL_CALL_Internal_CalcMinMaxWidth(m_Ptr, content.text, content.image, out minWidth, out maxWidth);
        }

        public static void SetDefaultFont(Font font) { INTERNAL_CALL_SetDefaultFont(font); }
        internal static float GetCursorFlashOffset() { return INTERNAL_CALL_Internal_GetCursorFlashOffset(); }

        public override string ToString() { return String.Format("GUIStyle '{0}'", m_Name); }

        internal IntPtr peer { get { return m_Ptr; } }

        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void INTERNAL_CALL_Init(GUIStyle self);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void INTERNAL_CALL_Cleanup(GUIStyle self);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern float INTERNAL_CALL_Internal_GetLineHeight(IntPtr target);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void INTERNAL_CALL_Internal_CalcSize(IntPtr target, string text, Texture image, out Vector2 size);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern float INTERNAL_CALL_Internal_CalcHeight(IntPtr target, string text, Texture image, float width);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_CalcMinMaxWidth(IntPtr target, string text, Texture image, out float minWidth, out float maxWidth);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void INTERNAL_CALL_SetDefaultFont(Font font);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern float INTERNAL_CALL_Internal_GetCursorFlashOffset();
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_ApplyToCache(IntPtr target, Font font, GUIStyleState normal, GUIStyleState hover, GUIStyleState active, GUIStyleState focused, GUIStyleState onNormal, GUIStyleState onHover, GUIStyleState onActive, GUIStyleState onFocused, RectOffset border, RectOffset padding, RectOffset margin, RectOffset overflow, bool wordWrap, int alignment, int clipping, ref Vector2 contentOffset, int imagePosition, float fixedWidth, float fixedHeight);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_Draw(IntPtr target, ref Rect position, string text, Texture image, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_DrawWithTextSelection(IntPtr target, ref Rect position, string text, Texture image, bool isHover, bool isActive, bool on, bool hasKeyboardFocus, int firstSelected, int lastSelected, ref Color cursorColor, ref Color selectionColor);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_GetCursorPixelPosition(IntPtr target, ref Rect position, string text, Texture image, int index, out Vector2 result);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern int INTERNAL_CALL_Internal_GetCursorStringIndex(IntPtr target, ref Rect position, string text, Texture image, ref Vector2 point);
    }
}
