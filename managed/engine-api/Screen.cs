// The screen's size and resolution switch.
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public sealed class Screen
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetResolution(int width, int height, bool fullscreen, int preferredRefreshRate);

        public static void SetResolution(int width, int height, bool fullscreen) { INTERNAL_CALL_SetResolution(width, height, fullscreen, 0); }

        public static extern int width { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int height { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
