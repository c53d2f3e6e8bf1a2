// The entry points of an immediate-mode GUI pass that the host calls around OnGUI; the GUI itself
// comes with its own subsystem.
using System;
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public class GUIUtility
    {
        internal static Event s_Current;
        internal static int s_SkinMode;
        internal static int s_OwnerID;

        internal static void BeginGUI(Event evt, int skinMode, int instanceID, int useGUILayout)
        {
            s_Current = evt;
            s_SkinMode = skinMode;
            s_OwnerID = instanceID;
        }

        internal static void EndGUI(int layoutType, int windows)
        {
            s_Current = null;
        }

        // The GUI's copy buffer (not the system's pasteboard).
        public static extern string systemCopyBuffer { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object INTERNAL_CALL_Internal_LoadSkin(int skinMode, Type type);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool INTERNAL_CALL_GetMouseUsed();

        // True when the exception ended the pass on purpose and is not to be logged.
        internal static bool EndGUIFromException(Exception exception)
        {
            s_Current = null;
            return false;
        }
    }

    public class GUI
    {
        // The depth of the script whose GUI code runs: smaller is in front.
        public static extern int depth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // The windows of the current pass take the event; marks it used (type 12) when a window consumed it.
        internal static void BeginWindows(Event evt, int skinMode) { }
        internal static void EndWindows() { }
    }

    // Editor drawing aids: the player draws none and answers fixed values.
    public sealed class Gizmos
    {
        public static extern Color color { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern Matrix4x4 matrix { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_DrawLine(ref Vector3 from, ref Vector3 to);
        public static void DrawLine(Vector3 from, Vector3 to) { INTERNAL_CALL_DrawLine(ref from, ref to); }
    }
}
