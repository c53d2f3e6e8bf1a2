// A clip event: at a time of the clip the method named functionName is called on the animated game
// object's scripts with the event. An event a script makes owns its native record; one received in a
// handler is read-only and out of scope once the handler returns.
#pragma warning disable 414
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KreloEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationEvent
    {
        // The native record and whether this object made it (1); both read and written by native code.
        private IntPtr m_Ptr;
        private int m_Source;

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimationEvent();

        ~AnimationEvent()
        {
            if (m_Source == 1)
                Destroy();
        }

        private void Destroy() { INTERNAL_CALL_Destroy(this); }

        public extern float time { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern string functionName { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern string data { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int messageOptions { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // The firing state while a handler runs, null otherwise.
        public extern AnimationState animationState { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Destroy(AnimationEvent self);
    }
}
