// Clips of keyframed curves for scripts: made empty, given curves by path, type and property and
// events, and sampled onto a game object's hierarchy (GameObject.SampleAnimation).
using System;
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public sealed class AnimationClip : Object
    {
        // An external constructor: its body is the engine's.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimationClip();

        public extern float length { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float frameRate { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // A null curve removes the binding.
        public void SetCurve(string relativePath, Type type, string propertyName, AnimationCurve curve)
        {
            INTERNAL_CALL_SetCurve(this, relativePath, type, propertyName, curve);
        }
        public void EnsureQuaternionContinuity() { INTERNAL_CALL_EnsureQuaternionContinuity(this); }
        public void ClearCurves() { INTERNAL_CALL_ClearCurves(this); }
        // Adds a copy of the event to the clip's events.
        public void AddEvent(AnimationEvent evt) { INTERNAL_CALL_AddEvent(this, evt); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetCurve(AnimationClip self, string relativePath, Type type, string propertyName, AnimationCurve curve);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_EnsureQuaternionContinuity(AnimationClip self);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_ClearCurves(AnimationClip self);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_AddEvent(AnimationClip self, AnimationEvent evt);
    }

    public sealed partial class GameObject
    {
        // Samples the clip at the time onto this game object and its children.
        public void SampleAnimation(AnimationClip animation, float time) { INTERNAL_CALL_SampleAnimation(this, animation, time); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SampleAnimation(GameObject self, AnimationClip animation, float time);
    }
}
