#pragma once

// The playback state of one clip inside one animation component: its unwrapped and wrapped time, speed,
// weight and weight fade, layer, wrap and blend mode, the cursor into the clip's events and the table
// that maps the component's bound targets to this clip's curves. Reference counted: the component
// holds one reference, each managed handle counts separately.

#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/RefCounted.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class AnimationClip;
class Transform;
namespace Krelo
{
class Component;
}

class AnimationState : public RefCounted
{
public:
    // One curve pointer per bound-curve index of the component; null where the clip has none.
    typedef std::vector<void const*> CurveTable;

    enum Flags
    {
        kFading = 1,
        kEnabled = 2,
        kStopWhenFaded = 4,
        kQueuedClone = 8,
        kOwnsCurves = 16,
        kFadeOutStarted = 32,
        kMarkedForRemoval = 64,
        kHasEvents = 128
    };
    enum DirtyRequests
    {
        kRebind = 1,
        kResort = 2
    };
    // Event cursor values besides an index.
    enum
    {
        kEventCursorUnset = -1,
        kEventCursorDone = -2
    };
    enum BlendMode
    {
        kBlend = 0,
        kAdditive = 1
    };

    AnimationState();

    void Init(std::string const& name, AnimationClip* clip, double time, int wrapMode);

    void SetTime(float t);
    double GetTime() const { return m_Time; }
    float GetWrappedTime() const { return m_WrappedTime; }
    void SetWrappedTime(float t) { m_WrappedTime = t; }
    void SetSpeed(float speed);
    float GetSpeed() const { return m_Speed; }
    void SetSyncedSpeed(float speed) { m_SyncedSpeed = speed; }
    float GetSyncedSpeed() const { return m_SyncedSpeed; }
    void SetWrapMode(int mode);
    int GetWrapMode() const { return m_WrapMode; }
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return (m_Flags & kEnabled) != 0; }
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer);
    int GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int mode) { m_BlendMode = mode; }
    std::string const& GetName() const { return m_StateName; }
    void SetName(std::string const& name) { m_StateName = name; }
    AnimationClip* GetClip() const { return m_Clip; }
    // The end of the clip's range, as scripts and layer synchronisation see it.
    float GetLength() const { return m_Range.second; }
    // Time and speed relative to the length; 0 for a state of zero length.
    float GetNormalizedTime() const;
    void SetNormalizedTime(float t);
    float GetNormalizedSpeed() const;
    void SetNormalizedSpeed(float speed);
    float GetStopTime() const { return m_StopTime; }
    float GetStoppedWrappedTime() const { return m_StoppedWrappedTime; }
    int GetEventCursor() const { return m_EventIndex; }
    void SetEventCursor(int index) { m_EventIndex = index; }

    void SetWeightTarget(float target, float length, bool stopWhenFaded);
    void SetWeightTargetImmediate(float weight, bool stopWhenFaded);
    void SetupFadeout(float length) { m_FadeOutLength = length; }
    void Stop();
    // Has a clip, is enabled and weighs more than 0.0001.
    bool ShouldUse() const;

    int GetFlags() const { return m_Flags; }
    bool IsQueuedClone() const { return (m_Flags & kQueuedClone) != 0; }
    void SetQueuedClone() { m_Flags |= kQueuedClone; }
    bool IsMarkedForRemoval() const { return (m_Flags & kMarkedForRemoval) != 0; }

    int GetDirtyMask() const { return m_DirtyMask; }
    void SetDirtyMask(int mask) { m_DirtyMask = mask; }
    void ClearDirtyMask() { m_DirtyMask = 0; }

    // The transforms the state is limited to; recursive entries include every descendant.
    void AddMixingTransform(Transform& transform, bool recursive);
    bool ShouldMixTransform(Transform& transform) const;

    // Curve tables: a queued clone shares its source's table until the next rebind.
    void AllocateCurves(int count);
    void SetClonedCurves(AnimationState& source);
    void CleanupCurves();
    CurveTable const* GetCurves() const { return m_Curves.get(); }
    void SetCurve(int index, void const* curve) { (*m_Curves)[static_cast<size_t>(index)] = curve; }

    // One advance to the game time; true when the state stopped because its weight fade ended.
    // destroyed becomes true when an event handler destroyed the animation component: the caller
    // must then not touch the component.
    bool UpdateAnimationState(double time, Krelo::Component& animation, bool& destroyed);
    // Fires the events up to t; false when a handler destroyed the animation component.
    bool FireEvents(float t, bool forward, Krelo::Component& animation);

    // The clip's modification callback: refresh the range and request a rebind; a null clip drops it.
    static void DidModifyAnimationClip(AnimationClip* clip, List& users);
    static void InitializeClass();

protected:
    ~AnimationState() override;
    void LastRelease() override;

private:
    void RefreshFromClip();
    void UnlinkFromClip();

    std::shared_ptr<CurveTable> m_Curves;
    float m_Weight = 0.0f;
    float m_WrappedTime = 0.0f;
    double m_Time = 0.0;
    double m_LastGlobalTime = 0.0;
    int m_Layer = 0;
    float m_Speed = 1.0f;
    float m_SyncedSpeed = 1.0f;
    float m_StopTime = 0.0f;
    float m_FadeOutLength = 0.0f;
    float m_WeightTarget = 0.0f;
    int m_Flags = 0;
    int m_EventIndex = kEventCursorUnset;
    int m_DirtyMask = kRebind | kResort;
    int m_WrapMode = 0;
    int m_BlendMode = kBlend;
    float m_WeightDelta = 0.0f;
    float m_StoppedWrappedTime = 0.0f;
    std::pair<float, float> m_Range;
    std::pair<float, float> m_PlayableRange;
    AnimationClip* m_Clip = nullptr;
    ListNode<AnimationState*> m_ClipNode;
    std::string m_StateName;
    // Mixing transforms by instance ID, with whether their children are included.
    std::map<int, bool> m_MixingTransforms;
};

// How a clip event reaches the scripts of the animation component's game object; installed by the
// script host. Without one, events are passed over.
struct AnimationEvent;
typedef void AnimationEventSender(AnimationEvent const& event, AnimationState* state, Krelo::Component& animation);
void SetAnimationEventSender(AnimationEventSender* sender);
