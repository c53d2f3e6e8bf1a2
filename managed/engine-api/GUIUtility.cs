// The GUI pass and the state that lets an immediate-mode control recognise itself from one event to
// the next: control IDs per script or window, the hot and keyboard controls, per-control state
// objects, named controls and keyboard focus order. The host calls BeginGUI, EndGUI and
// EndGUIFromException by name around each OnGUI.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public enum FocusType { Native = 0, Keyboard = 1, Passive = 2 }

    // A state object told when its control gains or loses keyboard focus.
    public interface IKeyboardFocusable
    {
        void OnFocus();
        void OnLostFocus();
    }

    // Thrown to leave the running OnGUI at once, without an error.
    public sealed class ExitGUIException : Exception
    {
        public ExitGUIException() { }
    }

    public class GUIUtility
    {
        internal sealed class IDList
        {
            internal struct Contents
            {
                public int hint;
                public int id;
                public Contents(int hint, int id) { this.hint = hint; this.id = id; }
            }

            internal sealed class NamedControl
            {
                public int windowID;
                public int controlID;
                public int scriptInstanceID;
                public NamedControl(int controlID)
                {
                    windowID = GUI.s_CurrentWindowID;
                    this.controlID = controlID;
                    scriptInstanceID = s_ScriptInstanceID;
                }
                public void Focus()
                {
                    keyboardControl = controlID;
                    GUI.FocusWindow(windowID);
                    SetKeyboardScriptInstanceID(scriptInstanceID);
                }
            }

            internal ArrayList focusList = new ArrayList();
            private System.Collections.Generic.List<Contents> m_Entries = new System.Collections.Generic.List<Contents>();
            private int m_NextIndex;

            // Keyed by control ID; a generic table, so a lookup boxes no key.
            internal static Dictionary<int, object> s_StateObjects = new Dictionary<int, object>();
            internal static Hashtable s_NamedControls = new Hashtable();
            internal static string s_PendingControlName;
            internal static int s_NextControlID = 1;

            internal System.Collections.Generic.List<Contents> entries { get { return m_Entries; } }

            internal int GetNext(int hint, FocusType focusType)
            {
                Event evt = Event.current;
                if (evt != null && evt.m_Type == (int)EventType.Used)
                    return -1;
                int result = -1;
                for (int i = m_NextIndex; i < m_Entries.Count; ++i)
                {
                    if (m_Entries[i].hint == hint)
                    {
                        m_NextIndex = i + 1;
                        result = m_Entries[i].id;
                        break;
                    }
                }
                if (result == -1)
                {
                    result = s_NextControlID++;
                    m_Entries.Add(new Contents(hint, result));
                    m_NextIndex = m_Entries.Count;
                }
                if (s_PendingControlName != null)
                {
                    s_NamedControls[s_PendingControlName] = new NamedControl(result);
                    s_PendingControlName = null;
                }
                if (evt != null && evt.m_Type == (int)EventType.Layout && IsKeyboardFocusable(focusType))
                    focusList.Add(result);
                return result;
            }

            internal void BeginOnGUI(bool isLayout)
            {
                m_NextIndex = 0;
                if (isLayout)
                    focusList.Clear();
            }

            internal object GetStateObject(Type t, int controlID)
            {
                object o;
                s_StateObjects.TryGetValue(controlID, out o);
                if (o == null || o.GetType() != t)
                {
                    o = Activator.CreateInstance(t);
                    s_StateObjects[controlID] = o;
                }
                return o;
            }

            internal object QueryStateObject(Type t, int controlID)
            {
                object o;
                s_StateObjects.TryGetValue(controlID, out o);
                return t.IsInstanceOfType(o) ? o : null;
            }
        }

        internal static IDList s_CurrentIDList;
        // Keyed by script instance or window ID; looked up twice a pass without boxing the key.
        internal static Dictionary<int, IDList> s_IDLists = new Dictionary<int, IDList>();
        internal static int s_HotControl;
        internal static int s_KeyboardControl;
        internal static GUISkin[] s_BuiltinSkins = new GUISkin[3];
        internal static int s_SkinMode;
        internal static int s_ScriptInstanceID;
        internal static bool s_InGUI;
        internal static Event s_CurrentEvent;

        // The host's instance ID of a static OnGUI without a behaviour.
        internal const int kStaticGUIInstanceID = -16789;
        private const string kNotInGUIMessage = "You can only call GUI functions from inside OnGUI.";

        // Opens a GUI pass for the event (the host calls it by name), first freeing the peers of the
        // styles finalized since the last pass.
        internal static void BeginGUI(Event evt, int skinMode, int instanceID, int useGUILayout)
        {
            GUIStyle.ReleaseFinalizedPeers();
            s_InGUI = true;
            s_SkinMode = skinMode;
            s_ScriptInstanceID = instanceID;
            GUI.skin = null;
            Event.current = evt;
            GUI.ResetGUIState();
            GUIClip.Begin(evt, evt.type);
            SelectIDList(instanceID, false, evt.m_Type == (int)EventType.Layout);
            if (useGUILayout != 0)
                GUILayoutUtility.Begin(instanceID);
            GUI.changed = false;
        }

        // Closes the pass: the layout of this pass, the windows, then the clip stack.
        internal static void EndGUI(int layoutType, int windows)
        {
            try
            {
                if (layoutType != 0 && Event.current.m_Type == (int)EventType.Layout)
                    GUILayoutUtility.Layout();
                if (windows != 0)
                    GUI.EndWindows();
                SelectIDList(s_ScriptInstanceID, false, false);
                GUIClip.End(Event.current.type);
            }
            finally
            {
                s_InGUI = false;
            }
        }

        // True when the exception ended the pass on purpose and is not to be logged.
        internal static bool EndGUIFromException(Exception exception)
        {
            if (exception == null)
                return false;
            if (exception.GetType() != typeof(ExitGUIException) &&
                (exception.InnerException == null || exception.InnerException.GetType() != typeof(ExitGUIException)))
                return false;
            try
            {
                GUIClip.EndThroughException();
            }
            finally
            {
                s_InGUI = false;
            }
            return true;
        }

        internal static void CheckOnGUI()
        {
            if (!s_InGUI)
                throw new ArgumentException(kNotInGUIMessage);
        }

        // The host calls it by name for a script that was destroyed: its control list, the state objects
        // and names of its controls and its layout go, so level loads leave nothing behind.
        internal static void ForgetScript(int instanceID)
        {
            IDList list;
            if (s_IDLists.TryGetValue(instanceID, out list))
            {
                foreach (IDList.Contents entry in list.entries)
                    IDList.s_StateObjects.Remove(entry.id);
                s_IDLists.Remove(instanceID);
                if (s_SelectedList == list)
                    s_SelectedList = null;
            }
            // The walk of the named controls makes an enumerator: none while no control is named.
            if (IDList.s_NamedControls.Count == 0)
            {
                GUILayoutUtility.ForgetLayout(instanceID);
                return;
            }
            ArrayList names = null;
            foreach (DictionaryEntry named in IDList.s_NamedControls)
                if (((IDList.NamedControl)named.Value).scriptInstanceID == instanceID)
                    (names ?? (names = new ArrayList())).Add(named.Key);
            if (names != null)
                foreach (object name in names)
                    IDList.s_NamedControls.Remove(name);
            GUILayoutUtility.ForgetLayout(instanceID);
        }

        // The list last selected: a pass selects its script's list at its begin and again at its end.
        private static int s_SelectedListID;
        private static IDList s_SelectedList;

        internal static void SelectIDList(int id, bool isWindow, bool isLayout)
        {
            IDList list = s_SelectedList != null && s_SelectedListID == id ? s_SelectedList : null;
            if (list == null && !s_IDLists.TryGetValue(id, out list))
            {
                list = new IDList();
                s_IDLists[id] = list;
            }
            s_SelectedListID = id;
            s_SelectedList = list;
            s_CurrentIDList = list;
            GUILayoutUtility.SelectIDList(id, isWindow);
            list.BeginOnGUI(isLayout);
        }

        public static int GetControlID(FocusType focus) { return GetControlID(0, focus); }
        public static int GetControlID(int hint, FocusType focus) { return s_CurrentIDList.GetNext(hint, focus); }
        public static int GetControlID(GUIContent contents, FocusType focus) { return GetControlID(contents.GetHashCode(), focus); }

        public static object GetStateObject(Type t, int controlID) { return s_CurrentIDList.GetStateObject(t, controlID); }
        public static object QueryStateObject(Type t, int controlID) { return s_CurrentIDList.QueryStateObject(t, controlID); }

        public static int hotControl { get { return s_HotControl; } set { s_HotControl = value; } }

        public static int keyboardControl
        {
            get { return s_KeyboardControl; }
            set
            {
                IKeyboardFocusable old = (IKeyboardFocusable)QueryStateObject(typeof(IKeyboardFocusable), s_KeyboardControl);
                if (old != null)
                    old.OnLostFocus();
                s_KeyboardControl = value;
                SetKeyboardScriptInstanceID(s_ScriptInstanceID);
                IKeyboardFocusable focused = (IKeyboardFocusable)QueryStateObject(typeof(IKeyboardFocusable), value);
                if (focused != null)
                    focused.OnFocus();
            }
        }

        internal static void SetNextControlName(string name) { IDList.s_PendingControlName = name; }

        internal static void FocusNamedControl(string name)
        {
            IDList.NamedControl named = (IDList.NamedControl)IDList.s_NamedControls[name];
            if (named != null && named.controlID != s_KeyboardControl)
                named.Focus();
        }

        public static void ExitGUI() { throw new ExitGUIException(); }

        internal static bool IsKeyboardFocusable(FocusType focus)
        {
            return focus != FocusType.Native && focus != FocusType.Passive;
        }

        internal static void CycleKeyboardFocus(int current, bool forward, bool passOn)
        {
            ArrayList focus = s_CurrentIDList.focusList;
            int count = focus.Count;
            if (current == -1)
                current = forward ? -1 : count;
            int next = forward ? current + 1 : current - 1;
            if (next >= count)
            {
                if (passOn)
                    SetKeyboardDirection(1);
                else if (count > 0)
                    keyboardControl = (int)focus[0];
            }
            else if (next < 0)
            {
                if (passOn)
                    SetKeyboardDirection(-1);
                else if (count > 0)
                    keyboardControl = (int)focus[count - 1];
            }
            else
                keyboardControl = (int)focus[next];
        }

        // Tab inside a window: focus wraps within the window's focusable controls.
        internal static void HandleTabInWindow()
        {
            Event evt = Event.current;
            if (evt.m_Type != (int)EventType.KeyDown || evt.m_KeyCode != 9)
                return;
            int position = s_CurrentIDList.focusList.IndexOf(s_KeyboardControl);
            if (position >= 0)
                CycleKeyboardFocus(position, !evt.shift, false);
        }

        internal static void HandleTabForScript()
        {
            Event evt = Event.current;
            ArrayList focus = s_CurrentIDList.focusList;
            if (evt.m_Type == (int)EventType.Layout && focus.Count != 0)
                SetHasKeyboardControl(true);
            if (evt.m_Type == (int)EventType.KeyDown && evt.m_KeyCode == 9 && CurrentScriptHasKeyboardFocus())
            {
                int position = focus.IndexOf(s_KeyboardControl);
                if (position < 0)
                    position = focus.Count;
                CycleKeyboardFocus(position, !evt.shift, true);
                evt.Use();
            }
        }

        internal static void ApplyPendingKeyboardDirection()
        {
            if (Event.current.m_Type == (int)EventType.Layout || !CurrentScriptHasKeyboardFocus())
                return;
            int direction = GetKeyboardDirection();
            if (s_CurrentIDList.focusList.Count == 0)
            {
                SetKeyboardDirection(direction);
                return;
            }
            if (direction == 1 || direction == -1)
            {
                SetKeyboardDirection(0);
                CycleKeyboardFocus(-1, direction == 1, true);
            }
        }

        internal static void SetHasKeyboardControl(bool has) { INTERNAL_CALL_SetHasKeyboardControl(has); }
        internal static void SetKeyboardDirection(int direction) { INTERNAL_CALL_SetKeyboardDirection(direction); }
        internal static int GetKeyboardDirection() { return INTERNAL_CALL_GetKeyboardDirection(); }
        internal static bool CurrentScriptHasKeyboardFocus() { return INTERNAL_CALL_CurrentScriptHasKeyboardFocus(); }
        internal static void SetKeyboardScriptInstanceID(int instanceID) { INTERNAL_CALL_SetKeyboardScriptInstanceID(instanceID); }
        internal static void SetDidGUIWindowsEatLastEvent(bool eaten) { INTERNAL_CALL_SetDidGUIWindowsEatLastEvent(eaten); }
        internal static bool GetMouseUsed() { return INTERNAL_CALL_GetMouseUsed(); }
        internal static void SetMouseUsed(bool used) { INTERNAL_CALL_SetMouseUsed(used); }
        public static bool mouseUsed { get { return GetMouseUsed(); } set { SetMouseUsed(value); } }
        internal static int GetCurrentScriptInstanceID() { return s_ScriptInstanceID; }

        // The built-in skin of a skin number (0 the player's; 1 and 2 only in an editor).
        internal static GUISkin GetBuiltinSkin(int skin)
        {
            if (!s_BuiltinSkins[0])
            {
                s_BuiltinSkins[0] = INTERNAL_CALL_Internal_LoadSkin(0, typeof(GUISkin)) as GUISkin;
                if (Application.isEditor)
                {
                    s_BuiltinSkins[1] = INTERNAL_CALL_Internal_LoadSkin(1, typeof(GUISkin)) as GUISkin;
                    s_BuiltinSkins[2] = INTERNAL_CALL_Internal_LoadSkin(2, typeof(GUISkin)) as GUISkin;
                }
            }
            return s_BuiltinSkins[skin];
        }

        internal static GUISkin GetDefaultSkin() { return GetBuiltinSkin(s_SkinMode); }

        // The GUI's copy buffer (not the system's pasteboard).
        public static extern string systemCopyBuffer { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public static Vector2 GUIToScreenPoint(Vector2 guiPoint) { return GUIClip.Unclip(guiPoint); }
        public static Vector2 ScreenToGUIPoint(Vector2 screenPoint) { return GUIClip.Clip(screenPoint); }

        public static void RotateAroundPivot(float angle, Vector2 pivotPoint)
        {
            Matrix4x4 m = GUI.matrix;
            GUI.matrix = Matrix4x4.identity;
            Vector2 p2 = GUIToScreenPoint(pivotPoint);
            Vector3 p = new Vector3(p2.x, p2.y, 0);
            GUI.matrix = Matrix4x4.TRS(p, Quaternion.Euler(0, 0, angle), Vector3.one) *
                         Matrix4x4.TRS(-p, Quaternion.identity, Vector3.one) * m;
        }

        public static void ScaleAroundPivot(Vector2 scale, Vector2 pivotPoint)
        {
            Matrix4x4 m = GUI.matrix;
            Vector2 p2 = GUIToScreenPoint(pivotPoint);
            Vector3 p = new Vector3(p2.x, p2.y, 0);
            GUI.matrix = Matrix4x4.TRS(p, Quaternion.identity, new Vector3(scale.x, scale.y, 1)) *
                         Matrix4x4.TRS(-p, Quaternion.identity, Vector3.one) * m;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object INTERNAL_CALL_Internal_LoadSkin(int skinMode, Type type);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool INTERNAL_CALL_GetMouseUsed();
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_SetMouseUsed(bool used);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_SetHasKeyboardControl(bool has);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_SetKeyboardDirection(int direction);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern int INTERNAL_CALL_GetKeyboardDirection();
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern bool INTERNAL_CALL_CurrentScriptHasKeyboardFocus();
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_SetKeyboardScriptInstanceID(int instanceID);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_SetDidGUIWindowsEatLastEvent(bool eaten);
    }
}
