// The playback state of one clip: advance, wrap, event firing and weight fades.

#include "Runtime/Animation/AnimationState.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/SampleAnimation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"

#include <cmath>
#include <limits>

namespace
{
// Shared by all states. While it is null, FireEvents still moves its cursor past events but
// delivers nothing.
AnimationEventSender* gEventSender = nullptr;

double CurrentGameTime()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// The unwrapped time after which the state fades itself out. For a range of 0 to 2, Once stops at
// 2; Loop, PingPong and ClampForever get infinity, which is never passed.
float StopTimeFor(int wrapMode, std::pair<float, float> const& range, std::pair<float, float> const& playable)
{
    if (wrapMode == kWrapModeOnce)
        return range.second;
    if (wrapMode == kWrapModeDefault)
        return playable.second;
    return std::numeric_limits<float>::infinity();
}

// Whole cycles of length l that t has passed; 0 over an empty or unbounded range.
double CycleOf(double t, float l)
{
    // Written as a negated comparison so that a NaN length is caught too. Otherwise floor makes
    // negative times count downwards: with length 2, time 5 is cycle 2 and time -1 is cycle -1.
    if (!(l > 0.0f) || !std::isfinite(l))
        return 0.0;
    return std::floor(t / l);
}
} // namespace

void SetAnimationEventSender(AnimationEventSender* sender)
{
    gEventSender = sender;
}

AnimationState::AnimationState()
{
    // The node carries its owner, which is how DidModifyAnimationClip gets from a clip's user list
    // back to the states.
    m_ClipNode.SetData(this);
}

AnimationState::~AnimationState()
{
    // The node is a member of this object, so it must leave the clip's list before its memory
    // goes.
    UnlinkFromClip();
}

void AnimationState::LastRelease()
{
    UnlinkFromClip();
    m_Clip = nullptr;
    m_MixingTransforms.clear();
    m_StateName.clear();
    CleanupCurves();
}

void AnimationState::UnlinkFromClip()
{
    m_ClipNode.RemoveFromList();
}

// Copies the clip's ranges and whether it has events, so that advancing need not ask for them.
// m_Clip must not be null.
void AnimationState::RefreshFromClip()
{
    m_Range = m_Clip->GetRange();
    m_PlayableRange = m_Clip->GetPlayableRange();
    if (m_Clip->GetEvents().empty())
        m_Flags &= ~kHasEvents;
    else
        m_Flags |= kHasEvents;
}

// Resets playback for a clip, leaving the state disabled at weight 0 until it is enabled and given
// weight. A null clip is accepted; the name and ranges then stay as they were.
void AnimationState::Init(std::string const& name, AnimationClip* clip, double time, int wrapMode)
{
    // Cleared up front because a null clip skips RefreshFromClip, which would otherwise settle
    // this flag.
    m_Flags &= ~kHasEvents;
    UnlinkFromClip();
    m_Clip = clip;
    if (clip != nullptr)
    {
        RefreshFromClip();
        clip->GetUsers().push_back(m_ClipNode);
        m_StateName = name;
    }
    m_BlendMode = kBlend;
    // Keeps these two flags and drops the rest, including enabled and any fade in progress.
    m_Flags &= kOwnsCurves | kHasEvents;
    m_EventIndex = kEventCursorUnset;
    m_Weight = 0.0f;
    m_FadeOutLength = 0.0f;
    m_WrapMode = wrapMode;
    // Has to follow RefreshFromClip, since it reads the ranges taken from the clip.
    m_StopTime = StopTimeFor(wrapMode, m_Range, m_PlayableRange);
    m_Time = 0.0;
    m_WrappedTime = WrapTime(0.0f, m_Range, wrapMode);
    m_LastGlobalTime = time;
    m_Layer = 0;
    m_Speed = m_SyncedSpeed = 1.0f;
    m_DirtyMask = kRebind | kResort;
}

// Keeps t unwrapped in m_Time and derives the wrapped time from it. Unsetting the cursor makes the
// next FireEvents search for its place again, so events jumped over are not sent.
void AnimationState::SetTime(float t)
{
    m_Time = t;
    m_WrappedTime = WrapTime(t, m_Range, m_WrapMode);
    m_EventIndex = kEventCursorUnset;
}

// Whole cycles are kept: with length 2 and m_Time 5 the result is 2.5. An empty or unbounded
// length gives 0.
float AnimationState::GetNormalizedTime() const
{
    float const length = GetLength();
    return length != 0.0f && std::isfinite(length) ? static_cast<float>(m_Time / length) : 0.0f;
}

void AnimationState::SetNormalizedTime(float t)
{
    float const length = GetLength();
    SetTime(std::isfinite(length) ? t * length : 0.0f);
}

float AnimationState::GetNormalizedSpeed() const
{
    float const length = GetLength();
    return length != 0.0f && std::isfinite(length) ? m_Speed / length : 0.0f;
}

void AnimationState::SetNormalizedSpeed(float speed)
{
    float const length = GetLength();
    m_Speed = m_SyncedSpeed = std::isfinite(length) ? speed * length : 0.0f;
}

void AnimationState::SetSpeed(float speed)
{
    // The cursor names the next event in the direction of play, so it means nothing once the
    // direction turns.
    if ((speed > 0.0f) != (m_Speed > 0.0f))
        m_EventIndex = kEventCursorUnset;
    m_Speed = m_SyncedSpeed = speed;
}

void AnimationState::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    m_StopTime = StopTimeFor(mode, m_Range, m_PlayableRange);
}

void AnimationState::SetEnabled(bool enabled)
{
    // Restarts the clock on the change from disabled to enabled; otherwise the whole disabled
    // period would be played as one step. Enabling a running state leaves its clock alone.
    if (enabled && !GetEnabled())
        m_LastGlobalTime = CurrentGameTime();
    if (enabled)
        m_Flags |= kEnabled;
    else
        m_Flags &= ~kEnabled;
}

void AnimationState::SetLayer(int layer)
{
    m_Layer = layer;
    m_DirtyMask |= kResort;
}

// Starts a linear fade, from which UpdateAnimationState moves the weight. Going from 0.2 to 1 over
// 0.4 gives a rate of 2 per second; lengths up to 0.001 are treated as 0.001 to avoid dividing by
// zero.
void AnimationState::SetWeightTarget(float target, float length, bool stopWhenFaded)
{
    float const rate = length > 0.001f ? (target - m_Weight) / length : (target - m_Weight) * 1000.0f;
    // A fade already heading for the same target at a faster rate keeps that rate, so repeated
    // calls cannot slow it down.
    bool const keepRunning = (m_Flags & kFading) != 0 && std::fabs(m_WeightTarget - target) < 0.0001f &&
                             std::fabs(m_WeightDelta) > std::fabs(rate);
    if (!keepRunning)
        m_WeightDelta = rate;
    m_Flags |= kFading;
    if (stopWhenFaded)
        m_Flags |= kStopWhenFaded;
    else
        m_Flags &= ~kStopWhenFaded;
    m_Flags &= ~kFadeOutStarted;
    m_WeightTarget = target;
    // A fade with no distance to go would never pass its target and so never end. This rate
    // overshoots at once, and the next step that advances time clamps the weight and finishes the
    // fade.
    if (std::fabs(m_WeightDelta) < 0.0001f)
        m_WeightDelta = 1000.0f;
}

void AnimationState::SetWeightTargetImmediate(float weight, bool stopWhenFaded)
{
    m_Weight = weight;
    if (stopWhenFaded)
        m_Flags |= kStopWhenFaded;
    else
        m_Flags &= ~kStopWhenFaded;
    m_Flags &= ~(kFading | kFadeOutStarted);
}

// Rewinds and disables the state but leaves its weight alone. The removal mark depends on
// GetEnabled, so it must be set before kEnabled is cleared.
void AnimationState::Stop()
{
    if (GetEnabled() && IsQueuedClone())
        m_Flags |= kMarkedForRemoval;
    m_Flags &= ~(kEnabled | kFading | kStopWhenFaded);
    m_Time = 0.0;
    m_WrappedTime = WrapTime(0.0f, m_Range, m_WrapMode);
    m_EventIndex = kEventCursorUnset;
}

bool AnimationState::ShouldUse() const
{
    return m_Clip != nullptr && GetEnabled() && m_Weight > 0.0001f;
}

void AnimationState::AddMixingTransform(Transform& transform, bool recursive)
{
    m_MixingTransforms.insert(std::make_pair(transform.GetInstanceID(), recursive));
    m_DirtyMask = kRebind;
}

// An empty set means no restriction. Entries are instance IDs, and those that no longer resolve
// are skipped, so a set holding nothing but destroyed transforms matches none.
bool AnimationState::ShouldMixTransform(Transform& transform) const
{
    if (m_MixingTransforms.empty())
        return true;
    for (auto const& entry : m_MixingTransforms)
    {
        Transform* mixing = dynamic_cast<Transform*>(Object::IDToPointer(entry.first));
        if (mixing == nullptr)
            continue;
        if (entry.second ? IsChildOrSameTransform(transform, *mixing) : mixing == &transform)
            return true;
    }
    return false;
}

void AnimationState::AllocateCurves(int count)
{
    m_Curves = std::make_shared<CurveTable>(static_cast<size_t>(count), nullptr);
    m_Flags |= kOwnsCurves;
}

// Both states now point to one table, so entries written through either are seen by both.
void AnimationState::SetClonedCurves(AnimationState& source)
{
    m_Curves = source.m_Curves;
    m_Flags &= ~kOwnsCurves;
}

void AnimationState::CleanupCurves()
{
    // Gives up this state's share; the table lives on while another state still holds it.
    m_Curves.reset();
}

// Sends the events from the cursor up to and including t in the direction of play, and leaves the
// cursor on the next one due. The walk relies on events being sorted by time. Returns false only
// when a handler destroyed the component.
bool AnimationState::FireEvents(float t, bool forward, Krelo::Component& animation)
{
    // The clip may lose its events (or be destroyed) in a handler: re-read them at every step
    auto eventCount = [this]() { return m_Clip != nullptr ? static_cast<int>(m_Clip->GetEvents().size()) : 0; };
    // Finds a starting place: the first event at or after t going forward, the last at or before t
    // going backward. With events at 0.5, 1.0 and 1.5 and t = 1.2, that is index 2 or index 1.
    if (m_EventIndex == kEventCursorUnset)
    {
        int const count = eventCount();
        int found = kEventCursorDone;
        for (int i = 0; i < count; i++)
        {
            float const eventTime = m_Clip->GetEvents()[static_cast<size_t>(i)].time;
            if (forward && eventTime >= t)
            {
                found = i;
                break;
            }
            if (!forward && eventTime <= t)
                found = i;
        }
        m_EventIndex = found;
        if (found == kEventCursorDone)
            return true;
    }
    // Taken before any handler runs, so the component can be looked up afterwards without touching
    // a pointer that may be dead.
    SInt32 const animationID = animation.GetInstanceID();
    while (m_EventIndex >= 0 && m_EventIndex < eventCount())
    {
        // Delivered as a copy: a handler may change or destroy the clip
        AnimationEvent event = m_Clip->GetEvents()[static_cast<size_t>(m_EventIndex)];
        if (forward ? event.time > t : event.time < t)
            break;
        if (gEventSender != nullptr)
        {
            gEventSender(event, this, animation);
            if (Object::IDToPointer(animationID) == nullptr)
                return false;
        }
        if (forward)
        {
            // A handler that repositions the state unsets the cursor; incrementing it here would
            // lose that reset.
            if (m_EventIndex == kEventCursorUnset)
                break;
            m_EventIndex++;
        }
        else
        {
            m_EventIndex--;
            if (m_EventIndex == kEventCursorDone)
                break;
        }
    }
    return true;
}

// Advances time, fires the events passed, then moves the weight. Returns true only when a finished
// fade stopped the state; destroyed is set, with false returned, when a handler removed the
// component.
bool AnimationState::UpdateAnimationState(double time, Krelo::Component& animation, bool& destroyed)
{
    destroyed = false;
    // 1. Time.
    float const dt = static_cast<float>(time - m_LastGlobalTime);
    m_LastGlobalTime = time;
    float const delta = dt * m_SyncedSpeed;
    double const oldTime = m_Time;
    m_Time += delta;
    // The step is added to the wrapped time to see whether it leaves the range, while m_Time goes
    // on unwrapped.
    float const candidate = m_WrappedTime + delta;
    float const start = m_Range.first;
    float const end = m_Range.second;
    float const length = end - start;
    bool const events = (m_Flags & kHasEvents) != 0;
    float const t = static_cast<float>(m_Time);

    // 2. Wrapped time and the events passed over. A step returns false once the component is gone.
    auto fire = [&](float upTo, bool forward) { return !events || FireEvents(upTo, forward, animation); };
    auto cursor = [&](int index) {
        if (events)
            m_EventIndex = index;
    };
    int const lastEvent = m_Clip != nullptr ? static_cast<int>(m_Clip->GetEvents().size()) - 1 : -1;
    // A clip without keys and events has no range to wrap into
    bool const bounded = start <= end && std::isfinite(length);
    bool const clamps = m_WrapMode == kWrapModeOnce || m_WrapMode == kWrapModeClampForever;
    float wrapped;
    bool alive = true;
    if (bounded && m_WrapMode == kWrapModePingPong)
    {
        wrapped = WrapTime(t, m_Range, m_WrapMode);
        double const oldCycle = CycleOf(oldTime, length);
        double const newCycle = CycleOf(m_Time, length);
        bool forward = m_SyncedSpeed >= 0.0f;
        // Odd cycles run back towards the start. Testing against zero also works for negative
        // cycles, where fmod gives -1.
        if (std::fmod(newCycle, 2.0) != 0.0)
            forward = !forward;
        if (oldCycle == newCycle)
            alive = fire(wrapped, forward);
        else if (forward)
        {
            alive = fire(start, false);
            cursor(0);
            alive = alive && fire(wrapped, true);
        }
        else
        {
            // The step turned round at the end: with range 0 to 2, going from 1.9 to 2.1 fires up
            // to 2, then back from the last event down to 1.9.
            alive = fire(end, true);
            cursor(lastEvent);
            alive = alive && fire(wrapped, false);
        }
    }
    else if (bounded && candidate > end)
    {
        if (m_WrapMode == kWrapModeLoop)
        {
            wrapped = WrapTime(t, m_Range, m_WrapMode);
            // A step over the seam fires in two parts: from 1.9 by 0.3 in a range of 0 to 2, first
            // the events up to 2, then those from the first event to 0.2.
            alive = fire(end, true);
            cursor(0);
            alive = alive && fire(wrapped, true);
        }
        else
        {
            // Once and ClampForever hold the end; Default runs on past it.
            wrapped = clamps ? end : candidate;
            alive = fire(end, true);
            cursor(kEventCursorDone);
        }
    }
    else if (bounded && candidate < start)
    {
        if (m_WrapMode == kWrapModeLoop)
        {
            wrapped = WrapTime(t, m_Range, m_WrapMode);
            alive = fire(start, false);
            cursor(lastEvent);
            alive = alive && fire(wrapped, false);
        }
        else
        {
            wrapped = clamps ? start : candidate;
            alive = fire(start, false);
            cursor(kEventCursorDone);
        }
    }
    else
    {
        wrapped = candidate;
        alive = fire(wrapped, m_SyncedSpeed >= 0.0f);
    }
    if (!alive)
    {
        destroyed = true;
        return false;
    }
    m_WrappedTime = wrapped;

    // 3. The automatic fade-out before the stop time.
    if (m_Time > m_StopTime - m_FadeOutLength && (m_Flags & kFadeOutStarted) == 0)
    {
        // With stop time 2 and fade length 0.5 this begins once m_Time passes 1.5. SetWeightTarget
        // clears kFadeOutStarted, so the flag is set after the call; otherwise the fade would be
        // requested again at each step.
        SetWeightTarget(0.0f, m_FadeOutLength, true);
        m_Flags |= kFadeOutStarted;
    }

    // 4. The weight fade, in real elapsed time.
    if ((m_Flags & kFading) != 0)
    {
        m_Weight += dt * m_WeightDelta;
        // The test follows the sign of the rate, and an overshoot is then clamped to the exact
        // target.
        bool const ended = m_WeightDelta > 0.0f ? m_Weight > m_WeightTarget : m_Weight < m_WeightTarget;
        if (ended)
        {
            m_Weight = m_WeightTarget;
            m_Flags &= ~(kFading | kFadeOutStarted);
            if ((m_Flags & kStopWhenFaded) != 0)
            {
                // Saved first because Stop resets the wrapped time.
                m_StoppedWrappedTime = m_WrappedTime;
                Stop();
                return true;
            }
        }
    }
    return false;
}

// Called with a clip's user list after a change. A null clip makes the states forget it; otherwise
// they copy its new ranges. Either way they are marked for rebinding.
void AnimationState::DidModifyAnimationClip(AnimationClip* clip, List& users)
{
    for (List::iterator i = users.begin(); i != users.end(); ++i)
    {
        AnimationState& state = *static_cast<ListNode<AnimationState*>&>(*i).GetData();
        if (clip == nullptr)
            state.m_Clip = nullptr;
        else
            state.RefreshFromClip();
        state.m_DirtyMask |= kRebind;
    }
    // Emptied after the walk, since removing nodes during it would break the iterator.
    if (clip == nullptr)
        users.clear();
}

// Until this has run, clip changes do not reach the states through this callback.
void AnimationState::InitializeClass()
{
    AnimationClip::SetDidModifyClipCallback(&AnimationState::DidModifyAnimationClip);
}
