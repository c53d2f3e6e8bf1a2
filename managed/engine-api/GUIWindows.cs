// The GUI's windows: one record per window ID, declared each pass by GUI.Window, sent each event
// first (the clicked, the focused or the hovered window), dragged, raised, lowered and focused, drawn
// back to front over the script's controls, and forgotten when a layout pass does not declare them.
using System;
using System.Collections;

namespace KreloEngine
{
    public partial class GUI
    {
        public delegate void WindowFunction(int id);

        internal sealed class _Window : IComparable
        {
            internal static Hashtable s_Windows = new Hashtable();
            internal static _Window s_Current;

            internal GUIStyle style;
            internal GUIContent title = new GUIContent();
            internal WindowFunction func;
            internal GUISkin skin;
            internal Rect rect;
            internal int depth;
            internal int id;
            internal bool used;
            internal bool moved;
            internal bool forceRect;
            internal Color color, backgroundColor, contentColor;
            internal Matrix4x4 matrix;
            internal bool enabled;

            internal _Window(int id)
            {
                this.id = id;
                depth = s_Windows.Count;
            }

            public int CompareTo(object other) { return depth - ((_Window)other).depth; }

            // The layout options that hold the window at its rectangle's size: kept, their boxed
            // sizes made again only when the size changes.
            private GUILayoutOption[] m_SizeOptions;

            internal GUILayoutOption[] SizeOptions()
            {
                if (m_SizeOptions == null)
                    m_SizeOptions = new GUILayoutOption[] { GUILayoutSize.Width(rect.width), GUILayoutSize.Height(rect.height) };
                if ((float)m_SizeOptions[0].value != rect.width)
                    m_SizeOptions[0].value = rect.width;
                if ((float)m_SizeOptions[1].value != rect.height)
                    m_SizeOptions[1].value = rect.height;
                return m_SizeOptions;
            }

            internal static _Window Get(int id)
            {
                _Window window = (_Window)s_Windows[id];
                if (window == null)
                    Debug.LogError("GUI: no window has the ID " + id);
                return window;
            }

            internal static _Window FindWindow(int id) { return Get(id); }

            internal void SetupGUIValues()
            {
                GUI.color = color;
                GUI.backgroundColor = backgroundColor;
                GUI.contentColor = contentColor;
                GUI.matrix = matrix;
                GUI.skin = skin;
                GUI.enabled = enabled;
            }

            // Runs the window's function in its own ID list, layout cache and clip.
            internal void Do()
            {
                Event evt = Event.current;
                GUIUtility.SelectIDList(id, true, evt.type == EventType.Layout);
                s_Current = this;
                GUIClip.Push(rect);
                GUIStyle.showKeyboardFocus = s_FocusedWindow == id;
                try
                {
                    func(id);
                }
                finally
                {
                    GUIStyle.showKeyboardFocus = true;
                    Event current = Event.current;
                    GUIClip.Pop(current, current.type);
                    s_Current = null;
                }
            }
        }

        internal sealed class DragWindowState
        {
            public Vector2 dragStartPos;
            public Rect dragStartRect;
        }

        private static int s_FocusedWindow = -1;
        // The table a layout pass fills with the windows it keeps, swapped with the one it replaces.
        private static Hashtable s_SpareWindowTable = new Hashtable();
        private static bool s_LayersChanged;

        // The window whose function runs now, -1 outside windows.
        internal static int s_CurrentWindowID { get { return _Window.s_Current != null ? _Window.s_Current.id : -1; } }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text) { return DoWindow(id, clientRect, func, GUIContent.Temp(text), s_Skin.window, true); }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, Texture image) { return DoWindow(id, clientRect, func, GUIContent.Temp(image), s_Skin.window, true); }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent content) { return DoWindow(id, clientRect, func, content, s_Skin.window, true); }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text, GUIStyle style) { return DoWindow(id, clientRect, func, GUIContent.Temp(text), style, true); }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, Texture image, GUIStyle style) { return DoWindow(id, clientRect, func, GUIContent.Temp(image), style, true); }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style) { return DoWindow(id, clientRect, func, title, style, true); }

        internal static Rect DoWindow(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style, bool forceRect)
        {
            GUIUtility.CheckOnGUI();
            _Window window = (_Window)_Window.s_Windows[id];
            if (window == null)
            {
                window = new _Window(id);
                _Window.s_Windows[id] = window;
                s_LayersChanged = true;
            }
            if (!window.moved)
                window.rect = clientRect;
            window.moved = false;
            window.style = style;
            window.title.text = title.text;
            window.title.image = title.image;
            window.title.tooltip = title.tooltip;
            window.func = func;
            window.used = true;
            window.enabled = enabled;
            window.color = color;
            window.backgroundColor = backgroundColor;
            window.matrix = matrix;
            window.skin = skin;
            window.contentColor = contentColor;
            window.forceRect = forceRect;
            return window.rect;
        }

        public static void DragWindow() { DragWindow(new Rect(0, 0, 10000, 10000)); }

        // Inside a window function: a press in position starts dragging the window.
        public static void DragWindow(Rect position)
        {
            GUIUtility.CheckOnGUI();
            _Window window = _Window.s_Current;
            if (window == null)
            {
                Debug.LogError("GUI.DragWindow can only be called inside a window function");
                return;
            }
            int id = GUIUtility.GetControlID(FocusType.Passive);
            DragWindowState state = (DragWindowState)GUIUtility.GetStateObject(typeof(DragWindowState), id + 100);
            Event evt = Event.current;
            switch (evt.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (position.Contains(evt.mousePosition) && GUIUtility.hotControl == 0)
                    {
                        GUIUtility.hotControl = id;
                        evt.Use();
                        Vector3 corner = window.matrix.MultiplyPoint(new Vector3(window.rect.x, window.rect.y, 0));
                        state.dragStartPos = GUIClip.GetAbsoluteMousePosition() - new Vector2(corner.x, corner.y);
                        state.dragStartRect = window.rect;
                    }
                    break;
                case EventType.MouseUp:
                    ReleaseHotControl(id, evt);
                    break;
                case EventType.MouseDrag:
                    if (GUIUtility.hotControl == id)
                    {
                        Vector2 moved = GUIClip.GetAbsoluteMousePosition() - state.dragStartPos;
                        Vector3 p = window.matrix.inverse.MultiplyPoint(new Vector3(moved.x, moved.y, 0));
                        window.rect = new Rect(p.x, p.y, state.dragStartRect.width, state.dragStartRect.height);
                        window.moved = true;
                        evt.Use();
                    }
                    break;
            }
        }

        public static void BringWindowToFront(int windowID)
        {
            GUIUtility.CheckOnGUI();
            _Window window = _Window.Get(windowID);
            if (window != null)
            {
                window.depth = -1;
                s_LayersChanged = true;
            }
        }

        public static void BringWindowToBack(int windowID)
        {
            GUIUtility.CheckOnGUI();
            _Window window = _Window.Get(windowID);
            if (window != null)
            {
                window.depth = 10000;
                s_LayersChanged = true;
            }
        }

        public static void FocusWindow(int windowID)
        {
            GUIUtility.CheckOnGUI();
            s_FocusedWindow = windowID;
        }

        public static void UnfocusWindow()
        {
            GUIUtility.CheckOnGUI();
            s_FocusedWindow = -1;
        }

        // The windows front to back (by depth) in a kept buffer: its first count entries.
        private static _Window[] s_SortedWindows = new _Window[4];

        internal static int SortWindows()
        {
            int count = _Window.s_Windows.Count;
            if (count == 0)
                return 0;
            if (s_SortedWindows.Length < count)
                s_SortedWindows = new _Window[Math.Max(count, 2 * s_SortedWindows.Length)];
            _Window.s_Windows.Values.CopyTo(s_SortedWindows, 0);
            Array.Sort(s_SortedWindows, 0, count);
            return count;
        }

        // The buffer's references let go, so that a forgotten window is not held.
        private static void ClearSortedWindows(int count) { Array.Clear(s_SortedWindows, 0, count); }

        internal static _Window FindWindowUnderMouse()
        {
            int count = SortWindows();
            _Window found = null;
            for (int i = 0; i < count && found == null; i++)
            {
                _Window window = s_SortedWindows[i];
                matrix = window.matrix;
                if (window.rect.Contains(Event.current.mousePosition))
                    found = window;
            }
            ClearSortedWindows(count);
            return found;
        }

        // No look-up (and no boxed key) without windows or a focused one.
        private static _Window FocusedWindow()
        {
            if (_Window.s_Windows.Count == 0 || s_FocusedWindow == -1)
                return null;
            return (_Window)_Window.s_Windows[s_FocusedWindow];
        }

        // Before the scripts see an event: the window it belongs to takes it first.
        internal static void BeginWindows(Event evt, int skinMode)
        {
            GUIUtility.BeginGUI(evt, skinMode, 0, 1);
            Matrix4x4 saved = matrix;
            _Window target = null;
            switch (Event.current.m_Type)
            {
                case (int)EventType.Layout:
                    // Without windows (every frame of most scripts) no enumerator is made.
                    if (_Window.s_Windows.Count != 0)
                        foreach (_Window window in _Window.s_Windows.Values)
                            window.used = false;
                    break;
                case (int)EventType.MouseDown:
                    {
                        s_FocusedWindow = -1;
                        target = FindWindowUnderMouse();
                        if (target != null)
                        {
                            s_FocusedWindow = target.id;
                            target.depth = -1;
                        }
                        if (target != null || s_LayersChanged)
                        {
                            int count = SortWindows();
                            for (int i = 0; i < count; i++)
                                s_SortedWindows[i].depth = i;
                            ClearSortedWindows(count);
                            s_LayersChanged = false;
                        }
                        break;
                    }
                case (int)EventType.MouseUp:
                case (int)EventType.MouseDrag:
                    target = GUIUtility.hotControl == 0 ? FindWindowUnderMouse() : FocusedWindow();
                    break;
                case 9:
                case 10:
                case 15:
                    target = FindWindowUnderMouse();
                    break;
                case (int)EventType.Repaint:
                    return;
                default:
                    target = FocusedWindow();
                    break;
            }
            if (target != null)
            {
                target.SetupGUIValues();
                target.Do();
                GUIUtility.SetDidGUIWindowsEatLastEvent(true);
            }
            GUIUtility.HandleTabInWindow();
            matrix = saved;
        }

        // At the end of a script's pass: the windows' layout, or their drawing back to front.
        internal static void EndWindows()
        {
            ResetGUIState();
            Event evt = Event.current;
            // No window declared or kept: nothing to lay out or draw, and no table or list is made.
            if (_Window.s_Windows.Count == 0)
                return;
            if (evt.m_Type == (int)EventType.Layout)
            {
                Hashtable kept = s_SpareWindowTable;
                kept.Clear();
                foreach (_Window window in _Window.s_Windows.Values)
                {
                    if (!window.used)
                        continue;
                    GUILayoutOption[] options = window.forceRect ? window.SizeOptions() : null;
                    GUILayoutUtility.BeginWindow(window.id, window.style, options);
                    window.SetupGUIValues();
                    window.Do();
                    GUILayoutUtility.LayoutFromRoot();
                    kept[window.id] = window;
                }
                s_SpareWindowTable = _Window.s_Windows;
                s_SpareWindowTable.Clear();
                _Window.s_Windows = kept;
            }
            else if (evt.m_Type == (int)EventType.Repaint)
            {
                // Back to front. The order is taken before the functions run: what they declare
                // goes to the table, not to the buffer, which no window function sorts again.
                int count = SortWindows();
                try
                {
                    for (int i = count - 1; i >= 0; i--)
                    {
                        _Window window = s_SortedWindows[i];
                        window.SetupGUIValues();
                        bool inside = window.rect.Contains(Event.current.mousePosition);
                        if (window.style != GUIStyle.none)
                            window.style.Draw(window.rect, window.title, inside, false, s_FocusedWindow == window.id, false);
                        if (inside)
                            GUIUtility.mouseUsed = true;
                        window.Do();
                    }
                }
                finally
                {
                    ClearSortedWindows(count);
                }
            }
        }
    }
}
