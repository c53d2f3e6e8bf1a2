// The managed view of one immediate-mode GUI event. The host copies the native input record into the
// fields below (by name) and reads them back after the pass; the type a control sees is filtered by
// the GUI's enabled flag, the clip area and the hot and keyboard controls.
#pragma warning disable 169, 414, 649
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KreloEngine
{
    public enum EventType
    {
        MouseDown = 0,
        MouseUp = 1,
        MouseMove = 2,
        MouseDrag = 3,
        KeyDown = 4,
        KeyUp = 5,
        ScrollWheel = 6,
        Repaint = 7,
        Layout = 8,
        Ignore = 11,
        Used = 12
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed class Event
    {
        [Flags]
        public enum Modifiers
        {
            Shift = 0x01,
            Control = 0x02,
            Alt = 0x04,
            Command = 0x08,
            FunctionKey = 0x40
        }

        // The native record's fields, read and written by the host by these names
        internal int m_Type = (int)EventType.Ignore;
        internal Vector2 m_MousePosition;
        internal Vector2 m_Delta;
        internal int m_Button;
        internal int m_Modifiers;
        internal float m_Pressure;
        internal int m_ClickCount;
        internal char m_Character;
        internal string m_CommandName;
        internal int m_KeyCode;

        private const string kUnknownKeyMessage = "Unknown key name in a key description: ";

        // The filtered type: a disabled GUI or a press outside the clip area reads as Ignore.
        public EventType type
        {
            get
            {
                if (this != GUIUtility.s_CurrentEvent)
                    return (EventType)m_Type;
                if (!GUI.enabled)
                    return m_Type == (int)EventType.Repaint || m_Type == (int)EventType.Layout || m_Type == (int)EventType.Used
                        ? (EventType)m_Type : EventType.Ignore;
                if (!GUIClip.enabled && (m_Type == (int)EventType.MouseDown || m_Type == (int)EventType.MouseUp))
                    return EventType.Ignore;
                return (EventType)m_Type;
            }
            set { m_Type = (int)value; }
        }

        // The type as one control sees it: the hot control keeps its mouse events outside the clip, the
        // keyboard control its keys.
        public EventType GetTypeForControl(int controlID)
        {
            if (GUIUtility.hotControl == 0)
                return type;
            switch (m_Type)
            {
                case (int)EventType.MouseDown:
                case (int)EventType.MouseUp:
                case (int)EventType.MouseMove:
                case (int)EventType.MouseDrag:
                    if (!GUI.enabled)
                        return EventType.Ignore;
                    return GUIClip.enabled || GUIUtility.hotControl == controlID ? (EventType)m_Type : EventType.Ignore;
                case (int)EventType.KeyDown:
                case (int)EventType.KeyUp:
                case (int)EventType.ScrollWheel:
                    if (!GUI.enabled)
                        return EventType.Ignore;
                    return GUIClip.enabled || GUIUtility.hotControl == controlID || GUIUtility.keyboardControl == controlID
                        ? (EventType)m_Type : EventType.Ignore;
                default:
                    return (EventType)m_Type;
            }
        }

        public Vector2 mousePosition { get { return m_MousePosition; } set { m_MousePosition = value; } }
        public Vector2 delta { get { return m_Delta; } set { m_Delta = value; } }
        public int button { get { return m_Button; } set { m_Button = value; } }
        public Modifiers modifiers { get { return (Modifiers)m_Modifiers; } set { m_Modifiers = (int)value; } }
        public bool shift { get { return (m_Modifiers & (int)Modifiers.Shift) != 0; } }
        public bool control { get { return (m_Modifiers & (int)Modifiers.Control) != 0; } }
        public bool alt { get { return (m_Modifiers & (int)Modifiers.Alt) != 0; } }
        public bool command { get { return (m_Modifiers & (int)Modifiers.Command) != 0; } }
        public int clickCount { get { return m_ClickCount; } set { m_ClickCount = value; } }
        public char character { get { return m_Character; } set { m_Character = value; } }
        public string commandName { get { return m_CommandName; } }
        public KeyCode keyCode { get { return (KeyCode)m_KeyCode; } set { m_KeyCode = (int)value; } }

        public bool isKey { get { EventType t = type; return t == EventType.KeyDown || t == EventType.KeyUp; } }
        public bool isMouse { get { EventType t = type; return t >= EventType.MouseDown && t <= EventType.MouseDrag; } }

        // The event of the GUI pass running now (each pass start replaces it).
        public static Event current { get { return GUIUtility.s_CurrentEvent; } set { GUIUtility.s_CurrentEvent = value; } }

        // Marks the event used: the dispatcher stops offering it to further scripts.
        public void Use() { m_Type = (int)EventType.Used; }

        private struct NamedKey
        {
            public string name;
            public char character;
            public int keyCode;
            public int function; // 1 sets the function-key bit, -1 clears it, 0 leaves it
            public NamedKey(string name, int character, int keyCode, int function)
            {
                this.name = name;
                this.character = (char)character;
                this.keyCode = keyCode;
                this.function = function;
            }
        }

        private static readonly NamedKey[] s_NamedKeys = MakeNamedKeys();

        private static NamedKey[] MakeNamedKeys()
        {
            var keys = new System.Collections.Generic.List<NamedKey>();
            for (int i = 0; i < 10; ++i)
                keys.Add(new NamedKey("[" + i + "]", '0' + i, 256 + i, 0));
            keys.Add(new NamedKey("[.]", '.', 266, 0));
            keys.Add(new NamedKey("[/]", '/', 267, 0));
            keys.Add(new NamedKey("[-]", '-', 269, 0));
            keys.Add(new NamedKey("[+]", '+', 270, 0));
            keys.Add(new NamedKey("[=]", '=', 272, 0));
            keys.Add(new NamedKey("[equals]", '=', 272, 0));
            keys.Add(new NamedKey("[enter]", 10, 271, 0));
            keys.Add(new NamedKey("up", 0, 273, 1));
            keys.Add(new NamedKey("down", 0, 274, 1));
            keys.Add(new NamedKey("left", 0, 276, 1));
            keys.Add(new NamedKey("right", 0, 275, 1));
            keys.Add(new NamedKey("insert", 0, 277, 1));
            keys.Add(new NamedKey("home", 0, 278, 1));
            keys.Add(new NamedKey("end", 0, 279, 1));
            keys.Add(new NamedKey("pgdown", 0, 281, 1));
            keys.Add(new NamedKey("page down", 0, 281, 1));
            keys.Add(new NamedKey("pgup", 0, 280, 1));
            keys.Add(new NamedKey("page up", 0, 280, 1));
            keys.Add(new NamedKey("backspace", 0, 8, 1));
            keys.Add(new NamedKey("delete", 0, 127, 1));
            keys.Add(new NamedKey("tab", 0, 9, 0));
            for (int i = 1; i <= 15; ++i)
                keys.Add(new NamedKey("f" + i, 0, 281 + i, 1));
            keys.Add(new NamedKey("escape", 0, 27, 0));
            keys.Add(new NamedKey("return", 10, 13, -1));
            keys.Add(new NamedKey("space", 32, 0, -1));
            return keys.ToArray();
        }

        // A key-down event from a description: modifier prefixes (# shift, ^ control, & alt, % command),
        // then a key name or one character.
        public static Event KeyboardEvent(string key)
        {
            Event evt = new Event();
            evt.m_Type = (int)EventType.KeyDown;
            int start = 0;
            for (; start < key.Length; ++start)
            {
                char c = key[start];
                if (c == '#') evt.m_Modifiers |= (int)Modifiers.Shift;
                else if (c == '^') evt.m_Modifiers |= (int)Modifiers.Control;
                else if (c == '&') evt.m_Modifiers |= (int)Modifiers.Alt;
                else if (c == '%') evt.m_Modifiers |= (int)Modifiers.Command;
                else break;
            }
            string name = key.Substring(start).ToLowerInvariant();
            foreach (NamedKey named in s_NamedKeys)
            {
                if (named.name != name)
                    continue;
                evt.m_Character = named.character;
                evt.m_KeyCode = named.keyCode;
                if (named.function > 0)
                    evt.m_Modifiers |= (int)Modifiers.FunctionKey;
                else if (named.function < 0)
                    evt.m_Modifiers &= ~(int)Modifiers.FunctionKey;
                return evt;
            }
            if (name.Length != 1)
                Debug.LogError(kUnknownKeyMessage + name);
            // An empty name raises the index exception here
            evt.m_Character = name[0];
            evt.m_KeyCode = name[0];
            if (evt.m_Modifiers != 0)
                evt.m_Character = (char)0;
            return evt;
        }

        public override int GetHashCode()
        {
            int value = isKey ? m_KeyCode : 1;
            if (isMouse)
                value = m_MousePosition.GetHashCode();
            return (value * 37) | m_Modifiers;
        }

        public override bool Equals(object obj)
        {
            if (obj == null)
                return false;
            if (ReferenceEquals(this, obj))
                return true;
            if (obj.GetType() != GetType())
                return false;
            Event other = (Event)obj;
            if (type != other.type || m_Modifiers != other.m_Modifiers)
                return false;
            if (isKey)
                return m_KeyCode == other.m_KeyCode;
            if (isMouse)
                return m_MousePosition == other.m_MousePosition;
            return false;
        }

        public override string ToString()
        {
            if (isKey)
            {
                if (m_Character == 0)
                    return String.Format("Event:{0}   Modifiers: {1}   KeyCode: {2}", type, m_Modifiers, m_KeyCode);
                return String.Format("Event:{0}   Character:{1}   Modifiers: {2}   KeyCode: {3}", type, (int)m_Character, m_Modifiers,
                                     m_KeyCode);
            }
            if (isMouse)
                return String.Format("Event: {0}   Position: {1} Modifiers: {2}", type, m_MousePosition, m_Modifiers);
            return "Event: " + type;
        }
    }
}
