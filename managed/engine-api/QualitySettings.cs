// The current quality level for scripts.
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public sealed class QualitySettings : Object
    {
        public static extern int currentLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int pixelLightCount { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int shadowCascades { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern float shadowDistance { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool softVegetation { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_IncreaseLevel();
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_DecreaseLevel();
        public static void IncreaseLevel() { INTERNAL_CALL_IncreaseLevel(); }
        public static void DecreaseLevel() { INTERNAL_CALL_DecreaseLevel(); }
    }
}
