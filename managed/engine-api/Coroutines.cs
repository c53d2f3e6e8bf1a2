// Coroutine handles and the yield instructions that the host interprets.
// Fields below are read and written by native code.
#pragma warning disable 169, 414, 649
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KreloEngine
{
    public class YieldInstruction { }

    // Names a running coroutine's native record; the record clears the pointer when it goes, so the
    // handle needs no finaliser. Releasing only lets go of the record.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Coroutine : YieldInstruction
    {
        private IntPtr m_Ptr;

        private Coroutine() { }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_CALL_ReleaseCoroutine();
        private void ReleaseCoroutine() { INTERNAL_CALL_ReleaseCoroutine(); }
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed class WaitForSeconds : YieldInstruction
    {
        private float m_Seconds;
        public WaitForSeconds(float seconds) { m_Seconds = seconds; }
    }

    public sealed class WaitForFixedUpdate : YieldInstruction { }
    public sealed class WaitForEndOfFrame : YieldInstruction { }
}
