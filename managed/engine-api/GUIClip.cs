// The managed face of the native GUI clip stack: each member forwards to one internal call. The event
// and its type go with every call that changes the stack, so the native side can rewrite the event's
// mouse position into the new innermost clip's coordinates.
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public sealed class GUIClip
    {
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Push(Event evt, EventType type, ref Rect screenRect, ref Vector2 scrollOffset, ref Vector2 renderOffset, bool resetOffset);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Pop(Event evt, EventType type);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern Vector2 INTERNAL_CALL_Unclip(ref Vector2 pos);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern Vector2 INTERNAL_CALL_Clip(ref Vector2 absolutePos);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern Matrix4x4 INTERNAL_CALL_GetMatrix();
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_SetMatrix(Event evt, EventType type, ref Matrix4x4 m);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Begin(Event evt, EventType type);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_End(EventType type);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_EndThroughException();
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern Vector2 INTERNAL_CALL_GetAbsoluteMousePosition();

        // True when the mouse lies inside the innermost clip.
        public static extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        internal static void Push(Rect screenRect) { Push(screenRect, Vector2.zero); }
        internal static void Push(Rect screenRect, Vector2 scrollOffset)
        {
            Event evt = Event.current;
            Push(evt, evt.type, screenRect, scrollOffset, Vector2.zero, false);
        }
        internal static void Push(Event evt, EventType type, Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
        {
            INTERNAL_CALL_Push(evt, type, ref screenRect, ref scrollOffset, ref renderOffset, resetOffset);
        }
        internal static void Pop(Event evt, EventType type) { INTERNAL_CALL_Pop(evt, type); }
        public static Vector2 Unclip(Vector2 pos) { return INTERNAL_CALL_Unclip(ref pos); }
        public static Vector2 Clip(Vector2 absolutePos) { return INTERNAL_CALL_Clip(ref absolutePos); }
        internal static Matrix4x4 GetMatrix() { return INTERNAL_CALL_GetMatrix(); }
        internal static void SetMatrix(Event evt, EventType type, Matrix4x4 m) { INTERNAL_CALL_SetMatrix(evt, type, ref m); }
        internal static void Begin(Event evt, EventType type) { INTERNAL_CALL_Begin(evt, type); }
        internal static void End(EventType type) { INTERNAL_CALL_End(type); }
        internal static void EndThroughException() { INTERNAL_CALL_EndThroughException(); }
        internal static Vector2 GetAbsoluteMousePosition() { return INTERNAL_CALL_GetAbsoluteMousePosition(); }
    }
}
