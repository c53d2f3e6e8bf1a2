// A float curve owned by this object: keys, evaluation, tangent smoothing and wrap modes. The native
// curve is made by the constructor and freed by the finalizer.
#pragma warning disable 414
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KreloEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationCurve
    {
        // The native curve (read by native code)
        private IntPtr m_Ptr;

        public AnimationCurve(params Keyframe[] keys) { INTERNAL_CALL_Init(this, keys); }
        public AnimationCurve() { INTERNAL_CALL_Init(this, null); }
        ~AnimationCurve() { Cleanup(); }

        private void Cleanup() { INTERNAL_CALL_Cleanup(this); }

        public float Evaluate(float time) { return INTERNAL_CALL_Evaluate(this, time); }

        public Keyframe[] keys
        {
            get { return INTERNAL_CALL_GetKeys(this); }
            set { INTERNAL_CALL_SetKeys(this, value); }
        }

        public Keyframe this[int index] { get { return GetKey_Internal(index); } }

        public extern int length { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Adds a key with smooth tangents; its index, or -1 when a key has that time.
        public int AddKey(float time, float value) { return INTERNAL_CALL_AddKey(this, time, value); }
        public int AddKey(Keyframe key) { return AddKey_Internal(key); }
        private int AddKey_Internal(Keyframe key) { return INTERNAL_CALL_AddKey_Internal(this, ref key); }
        public int MoveKey(int index, Keyframe key) { return INTERNAL_CALL_MoveKey(this, index, ref key); }
        public void RemoveKey(int index) { INTERNAL_CALL_RemoveKey(this, index); }
        public void SmoothTangents(int index, float weight) { INTERNAL_CALL_SmoothTangents(this, index, weight); }

        private Keyframe GetKey_Internal(int index)
        {
            Keyframe key;
            INTERNAL_CALL_GetKey_Internal(this, index, out key);
            return key;
        }

        public extern WrapMode preWrapMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern WrapMode postWrapMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Init(AnimationCurve self, Keyframe[] keys);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Cleanup(AnimationCurve self);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern float INTERNAL_CALL_Evaluate(AnimationCurve self, float time);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern int INTERNAL_CALL_AddKey(AnimationCurve self, float time, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern int INTERNAL_CALL_AddKey_Internal(AnimationCurve self, ref Keyframe key);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern int INTERNAL_CALL_MoveKey(AnimationCurve self, int index, ref Keyframe key);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_RemoveKey(AnimationCurve self, int index);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_SetKeys(AnimationCurve self, Keyframe[] keys);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_GetKey_Internal(AnimationCurve self, int index, out Keyframe key);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern Keyframe[] INTERNAL_CALL_GetKeys(AnimationCurve self);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_SmoothTangents(AnimationCurve self, int index, float weight);
    }
}
