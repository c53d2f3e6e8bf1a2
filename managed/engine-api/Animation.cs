// The animation component and its states: clips played, cross-faded, blended and queued by name, and
// the states reached through handles (each lookup a new handle on the same native state).
using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    // What Play and CrossFade stop: the states of the same layer, or all states.
    public enum PlayMode { StopSameLayer = 0, StopAll = 4 }
    // When a queued state starts: after the others complete, or at once.
    public enum QueueMode { CompleteOthers = 0, PlayNow = 2 }
    public enum AnimationBlendMode { Blend = 0, Additive = 1 }

    public sealed class Animation : Behaviour, IEnumerable
    {
        public extern AnimationClip clip { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool playAutomatically { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern WrapMode wrapMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool animatePhysics { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public void Stop() { INTERNAL_CALL_Stop(this); }
        public void Stop(string name) { Internal_StopByName(name); }
        private void Internal_StopByName(string name) { INTERNAL_CALL_Internal_StopByName(this, name); }
        public void Rewind() { INTERNAL_CALL_Rewind(this); }
        public void Rewind(string name) { Internal_RewindByName(name); }
        private void Internal_RewindByName(string name) { INTERNAL_CALL_Internal_RewindByName(this, name); }
        public void Sample() { INTERNAL_CALL_Sample(this); }
        public bool IsPlaying(string name) { return INTERNAL_CALL_IsPlaying(this, name); }

        public AnimationState this[string name] { get { return GetState(name); } }

        // Plays the default clip; false when there is none.
        public bool Play() { return Play(PlayMode.StopSameLayer); }
        public bool Play(PlayMode mode) { return INTERNAL_CALL_PlayDefaultAnimation(this, mode); }
        // True also when no state has the name (the component logs it).
        public bool Play(string animation) { return Play(animation, PlayMode.StopSameLayer); }
        public bool Play(string animation, PlayMode mode) { return INTERNAL_CALL_Play(this, animation, mode); }

        public void CrossFade(string animation) { CrossFade(animation, 0.3f); }
        public void CrossFade(string animation, float fadeLength) { CrossFade(animation, fadeLength, PlayMode.StopSameLayer); }
        public void CrossFade(string animation, float fadeLength, PlayMode mode) { INTERNAL_CALL_CrossFade(this, animation, fadeLength, mode); }

        public void Blend(string animation) { Blend(animation, 1.0f); }
        public void Blend(string animation, float targetWeight) { Blend(animation, targetWeight, 0.3f); }
        public void Blend(string animation, float targetWeight, float fadeLength) { INTERNAL_CALL_Blend(this, animation, targetWeight, fadeLength); }

        // The queued state, or null when no state has the name.
        public AnimationState CrossFadeQueued(string animation) { return CrossFadeQueued(animation, 0.3f); }
        public AnimationState CrossFadeQueued(string animation, float fadeLength) { return CrossFadeQueued(animation, fadeLength, QueueMode.CompleteOthers); }
        public AnimationState CrossFadeQueued(string animation, float fadeLength, QueueMode queue) { return CrossFadeQueued(animation, fadeLength, queue, PlayMode.StopSameLayer); }
        public AnimationState CrossFadeQueued(string animation, float fadeLength, QueueMode queue, PlayMode mode) { return INTERNAL_CALL_CrossFadeQueued(this, animation, fadeLength, queue, mode); }

        public AnimationState PlayQueued(string animation) { return PlayQueued(animation, QueueMode.CompleteOthers); }
        public AnimationState PlayQueued(string animation, QueueMode queue) { return PlayQueued(animation, queue, PlayMode.StopSameLayer); }
        public AnimationState PlayQueued(string animation, QueueMode queue, PlayMode mode) { return INTERNAL_CALL_PlayQueued(this, animation, queue, mode); }

        // A state for the whole clip, or for its frames firstFrame to lastFrame.
        public void AddClip(AnimationClip clip, string newName) { AddClip(clip, newName, int.MinValue, int.MaxValue); }
        public void AddClip(AnimationClip clip, string newName, int firstFrame, int lastFrame) { AddClip(clip, newName, firstFrame, lastFrame, false); }
        public void AddClip(AnimationClip clip, string newName, int firstFrame, int lastFrame, bool addLoopFrame) { INTERNAL_CALL_AddClip(this, clip, newName, firstFrame, lastFrame, addLoopFrame); }
        public void RemoveClip(AnimationClip clip) { INTERNAL_CALL_RemoveClip(this, clip); }
        public void RemoveClip(string clipName) { INTERNAL_CALL_RemoveClip2(this, clipName); }
        public int GetClipCount() { return INTERNAL_CALL_GetClipCount(this); }
        public void SyncLayer(int layer) { INTERNAL_CALL_SyncLayer(this, layer); }

        public IEnumerator GetEnumerator() { return new Enumerator(this); }

        private AnimationState GetState(string name) { return INTERNAL_CALL_GetState(this, name); }
        internal AnimationState GetStateAtIndex(int index) { return INTERNAL_CALL_GetStateAtIndex(this, index); }
        internal int GetStateCount() { return INTERNAL_CALL_GetStateCount(this); }

        private sealed class Enumerator : IEnumerator
        {
            private readonly Animation m_Outer;
            private int m_CurrentIndex = -1;

            internal Enumerator(Animation outer) { m_Outer = outer; }
            public object Current { get { return m_Outer.GetStateAtIndex(m_CurrentIndex); } }
            public bool MoveNext()
            {
                int count = m_Outer.GetStateCount();
                m_CurrentIndex++;
                return m_CurrentIndex < count;
            }
            public void Reset() { m_CurrentIndex = -1; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Stop(Animation self);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_StopByName(Animation self, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Rewind(Animation self);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_RewindByName(Animation self, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Sample(Animation self);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern bool INTERNAL_CALL_IsPlaying(Animation self, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern bool INTERNAL_CALL_Play(Animation self, string animation, PlayMode mode);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern bool INTERNAL_CALL_PlayDefaultAnimation(Animation self, PlayMode mode);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_CrossFade(Animation self, string animation, float fadeLength, PlayMode mode);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Blend(Animation self, string animation, float targetWeight, float fadeLength);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern AnimationState INTERNAL_CALL_CrossFadeQueued(Animation self, string animation, float fadeLength, QueueMode queue, PlayMode mode);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern AnimationState INTERNAL_CALL_PlayQueued(Animation self, string animation, QueueMode queue, PlayMode mode);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_AddClip(Animation self, AnimationClip clip, string newName, int firstFrame, int lastFrame, bool addLoopFrame);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_RemoveClip(Animation self, AnimationClip clip);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_RemoveClip2(Animation self, string clipName);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern int INTERNAL_CALL_GetClipCount(Animation self);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_SyncLayer(Animation self, int layer);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern AnimationState INTERNAL_CALL_GetState(Animation self, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern AnimationState INTERNAL_CALL_GetStateAtIndex(Animation self, int index);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern int INTERNAL_CALL_GetStateCount(Animation self);
    }

    // One clip's playback inside an animation component.
    public sealed class AnimationState : RefCounted
    {
        public extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float weight { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern WrapMode wrapMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float time { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float normalizedTime { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float speed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float normalizedSpeed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float length { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int layer { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern AnimationClip clip { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern string name { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern AnimationBlendMode blendMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // Restricts the state to the transform and, when recursive, its children.
        public void AddMixingTransform(Transform mix) { AddMixingTransform(mix, true); }
        public void AddMixingTransform(Transform mix, bool recursive) { INTERNAL_CALL_AddMixingTransform(this, mix, recursive); }

        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_AddMixingTransform(AnimationState self, Transform mix, bool recursive);
    }
}
