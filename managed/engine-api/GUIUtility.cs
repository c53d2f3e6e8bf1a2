// The entry points of an immediate-mode GUI pass that the host calls around OnGUI; the GUI itself
// comes with its own subsystem.
using System;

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

        // True when the exception ended the pass on purpose and is not to be logged.
        internal static bool EndGUIFromException(Exception exception)
        {
            s_Current = null;
            return false;
        }
    }

    public class GUI
    {
        // The windows of the current pass take the event; marks it used (type 12) when a window consumed it.
        internal static void BeginWindows(Event evt, int skinMode) { }
        internal static void EndWindows() { }
    }
}
