// Random numbers for scripts, all from one engine generator: uniform values, ranges, points in and on
// the unit sphere, and uniform rotations.
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public sealed class Random
    {
        public static extern int seed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // [0, 1], both ends reachable
        public static extern float value { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern Vector3 insideUnitSphere { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern Vector3 onUnitSphere { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern Quaternion rotation { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)] private static extern float INTERNAL_CALL_Range(float min, float max);
        public static float Range(float min, float max) { return INTERNAL_CALL_Range(min, max); }

        // Registered without a managed caller in the player: callable by name (and by the tests)
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int INTERNAL_CALL_RandomRangeInt(int min, int max);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void INTERNAL_CALL_GetRandomUnitCircle(out Vector2 output);
    }
}
