// Classes the host looks up by name whose script API comes with their own subsystems (GUI,
// terrain). Each holds the fields native code reads.
// Fields below are read and written by native code.
#pragma warning disable 169, 414, 649
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KreloEngine
{
    public sealed class ControllerColliderHit { }
    public sealed class ControllerControllerHit { }
    public sealed class GUIStyle
    {
        // The native peer: made by Init, freed (and this field cleared) by Cleanup.
        private IntPtr m_Ptr;
        // Pushes the style's settings, margins included, to its native peer; the peer's fields come with
        // the managed GUI style itself, so there is nothing to push yet.
        internal void Apply() { }

        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void INTERNAL_CALL_Init(GUIStyle self);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void INTERNAL_CALL_Cleanup(GUIStyle self);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern float INTERNAL_CALL_Internal_GetLineHeight(IntPtr target);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void INTERNAL_CALL_Internal_CalcSize(IntPtr target, string text, Texture image, out Vector2 size);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void INTERNAL_CALL_SetDefaultFont(Font font);
        internal IntPtr peer { get { return m_Ptr; } }
    }
    public sealed class HostData { }
    [StructLayout(LayoutKind.Sequential)]
    public struct NetworkMessageInfo { public double m_TimeStamp; public NetworkPlayer m_Sender; public NetworkViewID m_ViewID; }

    public sealed class DetailPrototype { }
    public sealed class TreePrototype { }
    public sealed class SplatPrototype { }

    // The immediate-mode GUI event; the GUI subsystem fills it in.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Event
    {
        public int type;
        public Vector2 mousePosition;
        public Vector2 delta;
        public int button;
        public int modifiers;
        public float pressure;
        public int clickCount;
        public char character;
        public string commandName;
        public int keyCode;

        // The event of the GUI pass running now (set by the pass's begin), null outside a pass.
        public static Event current { get { return GUIUtility.s_Current; } }
        // Marks the event used (type 12): the GUI pass reports it as taken.
        public void Use() { type = 12; }
    }

    // The exception bindings raise for API misuse.
    public class KreloException : SystemException
    {
        public KreloException() : base("A Krelo Runtime error occurred!") { }
        public KreloException(string message) : base(message) { }
        public KreloException(string message, Exception inner) : base(message, inner) { }
    }
}
