// Script logging.
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public sealed class Debug
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_Log(int level, string message, Object context);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DrawLine(ref Vector3 start, ref Vector3 end, ref Color color);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Break();

        public static extern bool isDebugBuild { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static void DrawLine(Vector3 start, Vector3 end, Color color) { INTERNAL_CALL_DrawLine(ref start, ref end, ref color); }
        public static void Break() { INTERNAL_CALL_Break(); }

        private static string Text(object message) { return message == null ? "Null" : message.ToString(); }

        public static void Log(object message) { INTERNAL_CALL_Internal_Log(0, Text(message), null); }
        public static void Log(object message, Object context) { INTERNAL_CALL_Internal_Log(0, Text(message), context); }
        // A null warning or error raises the null-reference exception here, in the script's call.
        public static void LogWarning(object message) { INTERNAL_CALL_Internal_Log(1, message.ToString(), null); }
        public static void LogWarning(object message, Object context) { INTERNAL_CALL_Internal_Log(1, message.ToString(), context); }
        public static void LogError(object message) { INTERNAL_CALL_Internal_Log(2, message.ToString(), null); }
        public static void LogError(object message, Object context) { INTERNAL_CALL_Internal_Log(2, message.ToString(), context); }
    }
}
