// Editor drawing aids: the player draws none and answers fixed values.
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public sealed class Gizmos
    {
        public static extern Color color { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern Matrix4x4 matrix { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_DrawLine(ref Vector3 from, ref Vector3 to);
        public static void DrawLine(Vector3 from, Vector3 to) { INTERNAL_CALL_DrawLine(ref from, ref to); }
    }
}
