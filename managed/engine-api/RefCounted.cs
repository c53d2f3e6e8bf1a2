// The managed handle of a reference-counted native object: its one field is the native pointer, and
// each handle owns one managed reference, released when the handle is finalized.
// The field below is read and written by native code.
#pragma warning disable 169, 414, 649
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KreloEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public class RefCounted
    {
        private IntPtr m_Ptr;

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_ReleaseRefCounted(RefCounted self);
        private void Internal_ReleaseRefCounted() { INTERNAL_CALL_Internal_ReleaseRefCounted(this); }

        // The base finalizer runs after the release, also when it throws.
        ~RefCounted() { Internal_ReleaseRefCounted(); }

        public override bool Equals(object other) { return this == (other as RefCounted); }
        public override int GetHashCode() { return unchecked((int)m_Ptr.ToInt64()); }

        public static bool operator ==(RefCounted x, RefCounted y)
        {
            bool xNull = (object)x == null, yNull = (object)y == null;
            if (xNull && yNull)
                return true;
            if (xNull)
                return y.m_Ptr == IntPtr.Zero;
            if (yNull)
                return x.m_Ptr == IntPtr.Zero;
            return x.m_Ptr == y.m_Ptr;
        }
        public static bool operator !=(RefCounted x, RefCounted y) { return !(x == y); }
    }
}
