// The animation component: states, registration, playing, cross-fades, queueing, clips, the update
// step and visibility culling. Binding and blending are in AnimationBlending.cpp.

#include "Runtime/Animation/Animation.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>

namespace
{
char const kWrongStateError[] =
    "The animation state %s could not be played because it is not attached to the animation component!\n"
    "You have to provide an animation state that is attached to the same animation component.";
char const kAnimationNotFoundError[] =
    "The animation state %s could not be played because it couldn't be found!\n"
    "Please attach the an animation clip with name %s or call this function only for existing animations.";

// Falls back to 0 when there is no time manager, so states can still be initialised without one.
double CurrentGameTime()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// Replaces every "%s" with the same name, which is why kAnimationNotFoundError can use it twice
// with one argument. Looking at c[1] stays inside the string, because a '%' is followed at worst
// by the terminator.
std::string FormatWithName(char const* format, std::string const& name)
{
    std::string text;
    for (char const* c = format; *c != '\0'; c++)
    {
        if (c[0] == '%' && c[1] == 's')
        {
            text += name;
            c++;
        }
        else
            text += *c;
    }
    return text;
}
} // namespace

// A visible renderer count of -1 means that culling is off, while 0 means hidden;
// SetUseVisibilityCulling moves it from the first to the second.
Animation::Animation(ObjectCreationMode mode)
    : Behaviour(mode),
      m_WrapMode(0),
      m_PlayAutomatically(true),
      m_AnimatePhysics(false),
      m_VisibleRendererCount(-1),
      m_TransformChangedMask(0),
      m_ActiveStateMask(0),
      m_DirtyMask(0),
      m_ObservesTargets(false)
{
    // The manager's lists link this node, so it has to lead back to its component.
    m_AnimationManagerNode.SetData(this);
}

Animation::~Animation()
{
    ReleaseAnimationStates();
    CleanupBoundCurves();
    m_AnimationManagerNode.RemoveFromList();
}

void Animation::InitializeClass()
{
    AnimationState::InitializeClass();
    // Data saved with the field name m_PlayFixedFrameRate is read into m_AnimatePhysics.
    SafeBinaryRead::RegisterAllowNameConversion("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
}

void Animation::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Starts the default clip only for an object that came from disk and is already active;
    // Activate does it for one that becomes active later.
    if (m_PlayAutomatically && (mode & kDidLoadFromDisk) != 0 && IsActive())
        Play(kStopAll);
}

void Animation::Activate()
{
    Super::Activate();
    if (m_PlayAutomatically)
        Play(kStopAll);
}

void Animation::Deactivate(Krelo::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // A level load leaves states and bindings in place. Any other deactivation drops both, so
    // playback times and weights are lost and the next lookup builds fresh states.
    if (operation == Krelo::kDeactivateForLevelLoad)
        return;
    ReleaseAnimationStates();
    CleanupBoundCurves();
}

// Registration -----------------------------------------------------------------------------------

void Animation::AddToManager()
{
    // Unlinking first allows repeated calls and lets the component move between the fixed and the
    // frame list.
    m_AnimationManagerNode.RemoveFromList();
    AnimationManager* manager = GetAnimationManager();
    if (manager == nullptr)
        return;
    if (IsWorldPlaying())
    {
        // The culling test lets -1 pass, since only 0 means hidden. Outside play, being active is
        // enough, and the frame list is used whatever m_AnimatePhysics says.
        if (GetEnabled() && m_VisibleRendererCount != 0 && IsActive() && !m_AnimationStates.empty())
            (m_AnimatePhysics ? manager->GetFixedList() : manager->GetFrameList()).push_back(m_AnimationManagerNode);
    }
    else if (IsActive())
        manager->GetFrameList().push_back(m_AnimationManagerNode);
}

void Animation::RemoveFromManager()
{
    m_AnimationManagerNode.RemoveFromList();
}

// States -----------------------------------------------------------------------------------------

void Animation::BuildAnimationStates()
{
    // States are made on first need and an existing list is left alone, so this can run before
    // each lookup.
    if (!m_AnimationStates.empty() || m_Animations.empty())
        return;
    m_AnimationStates.reserve(m_Animations.size());
    double const time = CurrentGameTime();
    for (PPtr<AnimationClip> const& reference : m_Animations)
    {
        AnimationClip* clip = reference;
        // An entry that resolves to no clip gets no state, so state indexes need not match clip
        // indexes.
        if (clip == nullptr)
            continue;
        AnimationState* state = new AnimationState();
        m_AnimationStates.push_back(state);
        state->Init(clip->GetName(), clip, time, m_WrapMode);
    }
    m_DirtyMask |= kRebind;
    // During play AddToManager turns away a component without states, so it is tried again now
    // that the list is filled.
    AddToManager();
}

void Animation::ReleaseAnimationStates()
{
    // Queue entries hold plain state pointers, so they go first. The list is then swapped into a
    // local one, which leaves m_AnimationStates already empty while the releases run.
    m_Queued.clear();
    AnimationStates states;
    states.swap(m_AnimationStates);
    for (AnimationState* state : states)
        state->Release();
    m_ActiveStateMask = 0;
}

// Drops the queue entries, the list entry and then the reference, so neither list points at a
// state that Release may have destroyed. Later states move down one index, which callers that loop
// by index must allow for.
void Animation::RemoveState(size_t index)
{
    AnimationState* state = m_AnimationStates[index];
    m_Queued.remove_if([state](QueuedAnimation const& queued) { return queued.state == state; });
    m_AnimationStates.erase(m_AnimationStates.begin() + static_cast<std::ptrdiff_t>(index));
    state->Release();
    m_ActiveStateMask = 0;
}

// The GetState overloads all come through here, so a lookup may itself create the states. The
// first match in list order wins when several fit, as a queued clone shares its source's clip.
template<class Predicate>
AnimationState* Animation::FindState(Predicate matches)
{
    BuildAnimationStates();
    for (AnimationState* state : m_AnimationStates)
        if (matches(*state))
            return state;
    return nullptr;
}

AnimationState* Animation::GetState(std::string const& name)
{
    return FindState([&](AnimationState const& state) { return state.GetName() == name; });
}

AnimationState* Animation::GetState(AnimationClip* clip)
{
    return FindState([&](AnimationState const& state) { return state.GetClip() == clip; });
}

// Compares addresses only, so it tells whether a state belongs to this component without reading
// the state passed in.
AnimationState* Animation::GetState(AnimationState* wanted)
{
    return FindState([&](AnimationState const& state) { return &state == wanted; });
}

int Animation::GetAnimationStateCount()
{
    BuildAnimationStates();
    return static_cast<int>(m_AnimationStates.size());
}

AnimationClip* Animation::GetClip() const
{
    return m_Animation;
}

void Animation::SetClip(PPtr<AnimationClip> clip)
{
    m_Animation = clip;
    SetDirty();
}

void Animation::SetClips(Animations const& clips)
{
    m_Animations = clips;
    // The old states were made from the old clips, so they go together with the bindings. This
    // ends playback; the next lookup builds states from the new list.
    ReleaseAnimationStates();
    CleanupBoundCurves();
    m_DirtyMask |= kRebind;
    SetDirty();
}

void Animation::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    // Existing states took their wrap mode when they were made, so they have to be told of the
    // change.
    for (AnimationState* state : m_AnimationStates)
        state->SetWrapMode(mode);
    SetDirty();
}

void Animation::SetAnimatePhysics(bool animatePhysics)
{
    m_AnimatePhysics = animatePhysics;
    SetDirty();
    // The flag picks the manager list, so a linked component is linked again to move it. An
    // unlinked one picks its list when it is added.
    if (m_AnimationManagerNode.IsInList())
        AddToManager();
}

void Animation::SetPlayAutomatically(bool play)
{
    m_PlayAutomatically = play;
    SetDirty();
}

void Animation::SyncLayer(int layer)
{
    m_SyncedLayers.insert(layer);
}

// Playing ----------------------------------------------------------------------------------------

bool Animation::Play(int mode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    // The state is looked up by clip, not by name. It is null when the default clip is missing
    // from m_Animations, because the states are built from that list.
    AnimationState* state = GetState(clip);
    if (state == nullptr)
    {
        LogStringObject("Default clip could not be found in attached animations list.", this);
        return false;
    }
    Play(*state, mode);
    return true;
}

bool Animation::Play(std::string const& name, int mode)
{
    // Playing is a cross-fade of length zero. The deprecated mode queues a clone instead, and
    // passes on mode 0 (kStopSameLayer) so that the clone waits for its own layer only.
    if (mode == kPlayQueuedDeprecated)
        QueueCrossFade(name, 0.0f, kCompleteOthers, 0);
    else
        CrossFade(name, 0.0f, mode);
    return true;
}

void Animation::Play(AnimationState& state, int mode)
{
    if (mode == kPlayQueuedDeprecated)
        QueueCrossFade(state, 0.0f, kCompleteOthers, 0);
    else
        CrossFade(state, 0.0f, mode);
}

void Animation::CrossFade(std::string const& name, float fadeLength, int mode)
{
    if (AnimationState* state = GetState(name))
        CrossFade(*state, fadeLength, mode);
    else
        ErrorStringObject(FormatWithName(kAnimationNotFoundError, name), this);
}

void Animation::CrossFade(AnimationState& requested, float fadeLength, int mode)
{
    bool found = false;
    for (size_t i = 0; i < m_AnimationStates.size(); i++)
    {
        AnimationState& state = *m_AnimationStates[i];
        // Without kStopAll, states in other layers are left as they are: with mode 0 and a request
        // on layer 1, a state on layer 0 is skipped here.
        if ((mode & kStopAll) == 0 && state.GetLayer() != requested.GetLayer())
            continue;
        if (&state == &requested)
        {
            found = true;
            state.SetEnabled(true);
            // Lengths up to 0.001 count as no fade: the weight jumps to 1 here, and the other
            // states are stopped at once below.
            if (fadeLength > 0.001f)
                state.SetWeightTarget(1.0f, fadeLength, false);
            else
                state.SetWeightTargetImmediate(1.0f, false);
            state.SetupFadeout(fadeLength);
        }
        else if (fadeLength > 0.001f)
            state.SetWeightTarget(0.0f, fadeLength, true);
        else
        {
            state.Stop();
            state.SetWeight(0.0f);
        }
    }
    // The flag stays false when the requested state is not in this component's list, for example
    // because another component owns it.
    if (!found)
        ErrorStringObject(FormatWithName(kWrongStateError, requested.GetName()), this);
}

void Animation::Blend(std::string const& name, float targetWeight, float fadeLength)
{
    if (AnimationState* state = GetState(name))
        Blend(*state, targetWeight, fadeLength);
    else
        ErrorStringObject(FormatWithName(kAnimationNotFoundError, name), this);
}

void Animation::Blend(AnimationState& state, float targetWeight, float fadeLength)
{
    // The check comes before any change, so a state of another component is left untouched. Unlike
    // CrossFade, the rest of this method changes no other state, which lets several be mixed.
    if (GetState(&state) == nullptr)
    {
        ErrorStringObject(FormatWithName(kWrongStateError, state.GetName()), this);
        return;
    }
    state.SetEnabled(true);
    state.SetWeightTarget(targetWeight, fadeLength, false);
    state.SetupFadeout(fadeLength);
}

AnimationState* Animation::QueueCrossFade(std::string const& name, float fadeLength, int queueMode, int mode)
{
    if (AnimationState* state = GetState(name))
        return QueueCrossFade(*state, fadeLength, queueMode, mode);
    ErrorStringObject(FormatWithName(kAnimationNotFoundError, name), this);
    return nullptr;
}

// Makes a second state on the same clip, so that an animation can be queued while its source is
// still playing with its own time and weight. The list owns the clone and the caller only borrows
// the pointer. Null means the source is not attached here.
AnimationState* Animation::CloneAnimation(AnimationState& source)
{
    if (GetState(&source) == nullptr)
        return nullptr;
    AnimationState* clone = new AnimationState();
    clone->Init(source.GetName() + " - Queued Clone", source.GetClip(), CurrentGameTime(), source.GetWrapMode());
    clone->SetLayer(source.GetLayer());
    clone->SetClonedCurves(source);
    // UpdateAnimation merges each state's dirty bits into m_DirtyMask. The clone has just taken
    // its curves from the source, so the bits set so far are dropped and only a resort is
    // requested.
    clone->ClearDirtyMask();
    m_AnimationStates.push_back(clone);
    m_DirtyMask |= kResort;
    return clone;
}

AnimationState* Animation::QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int mode)
{
    AnimationState* clone = CloneAnimation(state);
    if (clone == nullptr)
    {
        ErrorStringObject(FormatWithName(kWrongStateError, state.GetName()), this);
        return nullptr;
    }
    clone->SetQueuedClone();
    // Any queue mode other than kCompleteOthers starts the fade at once. Otherwise the clone waits
    // in m_Queued until step 3 of UpdateAnimation lets it start.
    if (queueMode != kCompleteOthers)
        CrossFade(*clone, fadeLength, mode);
    else
        m_Queued.push_back(QueuedAnimation{mode, 0, fadeLength, clone});
    return clone;
}

void Animation::Stop()
{
    // Uses the list as it stands instead of building it, since a state that was never made cannot
    // be playing.
    for (AnimationState* state : m_AnimationStates)
        state->Stop();
}

void Animation::Stop(std::string const& name)
{
    for (AnimationState* state : m_AnimationStates)
        if (state->GetName() == name)
            state->Stop();
}

void Animation::Rewind()
{
    for (AnimationState* state : m_AnimationStates)
        state->SetTime(0.0f);
}

void Animation::Rewind(std::string const& name)
{
    for (AnimationState* state : m_AnimationStates)
        if (state->GetName() == name)
            state->SetTime(0.0f);
}

bool Animation::IsPlaying()
{
    // Being enabled is what counts, whatever the weight: an enabled state at weight 0 still holds
    // back a queued cross-fade.
    for (AnimationState* state : m_AnimationStates)
        if (state->GetEnabled())
            return true;
    return false;
}

bool Animation::IsPlaying(std::string const& name)
{
    AnimationState* state = GetState(name);
    return state != nullptr && state->GetEnabled();
}

bool Animation::IsPlayingLayer(int layer)
{
    for (AnimationState* state : m_AnimationStates)
        if (state->GetLayer() == layer && state->GetEnabled())
            return true;
    return false;
}

// Clips ------------------------------------------------------------------------------------------

void Animation::AddClip(AnimationClip& source, std::string const& name, int firstFrame, int lastFrame, bool addLoopFrame)
{
    // 1. The clip itself, or a named copy cut to the frames.
    bool const wholeClip = firstFrame == INT_MIN && lastFrame == INT_MAX;
    AnimationClip* clip = &source;
    // The source itself is listed only when its name and full range are kept. Otherwise a copy is
    // changed, so other users of the source are not affected: adding all of "walk" as "run" copies
    // and renames it without cutting.
    if (addLoopFrame || !wholeClip || source.GetName() != name)
    {
        clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
        CopySerialized(source, *clip);
        clip->SetName(name.c_str());
        if (addLoopFrame || !wholeClip)
            ClipAnimation(*clip, firstFrame, lastFrame, addLoopFrame);
        // Comes after the rename and the cut, so that the copy wakes up with its final contents.
        clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    }

    // 2. Replace the list entry of that name, or append.
    auto named = std::find_if(m_Animations.begin(), m_Animations.end(), [&](PPtr<AnimationClip> const& entry) {
        AnimationClip* listed = entry;
        return listed != nullptr && listed->GetName() == name;
    });
    // Replacing in place keeps the entry's position in the clip list.
    if (named != m_Animations.end())
        *named = clip;
    else
        m_Animations.push_back(clip);

    // 3. A fresh state for it when states exist.
    if (m_AnimationStates.empty())
        return;
    // Reached only when states exist. Without them the next lookup builds them from m_Animations,
    // which already holds the new clip.
    m_DirtyMask |= kRebind;
    for (size_t i = 0; i < m_AnimationStates.size(); i++)
    {
        if (m_AnimationStates[i]->GetName() == name)
        {
            // The state found here was made for an earlier clip of this name, so it is removed and
            // not reused. Leaving the loop at once matters, as the removal has shifted the
            // indexes.
            RemoveState(i);
            break;
        }
    }
    AnimationState* state = new AnimationState();
    m_AnimationStates.push_back(state);
    state->Init(name, clip, CurrentGameTime(), m_WrapMode);
}

void Animation::RemoveClip(AnimationClip& clip)
{
    bool removed = false;
    // Going from the end means that erasing an entry does not shift those still to be visited, so
    // duplicates are all removed. Comparing instance IDs avoids resolving each entry to its clip.
    for (size_t i = m_Animations.size(); i-- > 0;)
    {
        if (m_Animations[i].GetInstanceID() == clip.GetInstanceID())
        {
            m_Animations.erase(m_Animations.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    }
    if (!removed)
        return;
    // Matching by clip also catches queued clones of it, and RemoveState takes their queue entries
    // along.
    for (size_t i = m_AnimationStates.size(); i-- > 0;)
        if (m_AnimationStates[i]->GetClip() == &clip)
            RemoveState(i);
    m_DirtyMask |= kRebind;
}

void Animation::RemoveClip(std::string const& name)
{
    bool removed = false;
    for (size_t i = m_Animations.size(); i-- > 0;)
    {
        AnimationClip* clip = m_Animations[i];
        if (clip != nullptr && clip->GetName() == name)
        {
            m_Animations.erase(m_Animations.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    }
    // A name that matches no clip leaves the states alone and asks for no rebind.
    if (!removed)
        return;
    for (size_t i = m_AnimationStates.size(); i-- > 0;)
        if (m_AnimationStates[i]->GetName() == name)
            RemoveState(i);
    m_DirtyMask |= kRebind;
}

// Visibility culling -----------------------------------------------------------------------------

void Animation::SetUseVisibilityCulling()
{
    // Only the first call has an effect; a later one must not reset the count that SetVisible has
    // built up.
    if (m_VisibleRendererCount != -1)
        return;
    m_VisibleRendererCount = 0;
    // No renderer has reported itself visible yet, so during play the component is not updated
    // until SetVisible(true).
    if (IsWorldPlaying())
        m_AnimationManagerNode.RemoveFromList();
}

void Animation::SetVisible(bool visible)
{
    if (m_VisibleRendererCount == -1)
        return;
    // This counts calls, so a renderer has to report changes only. With two visible, the first to
    // hide leaves 1 and updates go on; the second leaves 0 and AddToManager keeps the component
    // unlinked. The clamp absorbs a hide that had no matching show.
    m_VisibleRendererCount += visible ? 1 : -1;
    if (m_VisibleRendererCount < 0)
        m_VisibleRendererCount = 0;
    if (!IsWorldPlaying())
        return;
    bool const wasLinked = m_AnimationManagerNode.IsInList();
    AddToManager();
    // A component that comes back into view is updated at once, so it need not show its old pose
    // until the manager's next pass.
    if (!wasLinked && m_AnimationManagerNode.IsInList())
        UpdateAnimation(CurrentGameTime());
}

// The update step --------------------------------------------------------------------------------

void Animation::SyncLayerTime(int layer)
{
    // W sums the weights, S the weighted speeds and T the weighted times, the last two measured in
    // clip lengths. Take weights 0.75 and 0.25, speeds 1 and lengths 2 and 1: S is 0.375 + 0.25 =
    // 0.625 and W is 1, so the synced speeds become 1.25 and 0.625 and both clips take 1.6 to run
    // through.
    float W = 0.0f, S = 0.0f, T = 0.0f;
    for (AnimationState* state : m_AnimationStates)
    {
        float const length = state->GetLength();
        // A length of zero would divide by zero below; the negated comparison also skips a NaN
        // length.
        if (state->GetLayer() != layer || !state->GetEnabled() || !(length > 0.0f))
            continue;
        float const w = std::max(state->GetWeight(), 0.0f);
        W += w;
        S += w * state->GetSpeed() / length;
        T += w * static_cast<float>(state->GetTime()) / length;
    }
    // With almost no weight in the layer the average means nothing, so the states keep their own
    // speeds and times.
    if (!(W > 0.0001f))
        return;
    for (AnimationState* state : m_AnimationStates)
    {
        float const length = state->GetLength();
        if (state->GetLayer() != layer || !state->GetEnabled() || !(length > 0.0f))
            continue;
        state->SetSyncedSpeed(S / W * length);
        state->SetTime(T / W * length);
    }
}

void Animation::UpdateAnimation(double time)
{
    // Read while the object surely exists: a handler may destroy the component, and this copy can
    // still be looked up afterwards.
    SInt32 const selfID = GetInstanceID();

    // 1. Synced layers run at one normalised speed and time.
    for (int layer : m_SyncedLayers)
        SyncLayerTime(layer);

    // 2. Advance the states; event handlers may change the list or destroy the component.
    int usedBefore = 0;
    AnimationState* stoppedByFade = nullptr;
    bool needSample = false;
    for (size_t i = 0; i < m_AnimationStates.size();)
    {
        AnimationState* state = m_AnimationStates[i];
        // Held for its own update, so that a handler removing it leaves it valid
        state->Retain();
        // Counted before the state advances, because step 4 asks whether a single state was in use
        // going into this update.
        if (state->ShouldUse())
            usedBefore++;
        if (state->GetEnabled())
        {
            bool destroyed = false;
            bool const stopped = state->UpdateAnimationState(time, *this, destroyed);
            // Once the component is gone no member may be touched, so only the extra reference is
            // given back before leaving.
            if (destroyed || Object::IDToPointer(selfID) == nullptr)
            {
                state->Release();
                return;
            }
            if (stopped && !state->IsMarkedForRemoval())
                stoppedByFade = state;
        }
        if (state->ShouldUse())
            needSample = true;
        // Collected after the state's update so that bits set during it are included, then cleared
        // so that they are not merged again next time.
        m_DirtyMask |= state->GetDirtyMask();
        state->ClearDirtyMask();
        // The handler may have removed the state or reordered the list
        if (i >= m_AnimationStates.size() || m_AnimationStates[i] != state)
        {
            // The index is not advanced on this path, because the next state may have moved into
            // it: with A, B, C and i at 1, B's handler removing A leaves C at index 1. The pointer
            // is reset first, as the state may not survive the release.
            if (stoppedByFade == state)
                stoppedByFade = nullptr;
            state->Release();
            continue;
        }
        // The list still holds its own reference, so the state stays valid for the check that
        // follows.
        state->Release();
        if (state->IsMarkedForRemoval())
        {
            if (stoppedByFade == state)
                stoppedByFade = nullptr;
            RemoveState(i);
            m_DirtyMask |= kResort;
        }
        else
            i++;
    }

    // 3. Queued cross-fades whose layer (or every layer) has stopped.
    for (auto queued = m_Queued.begin(); queued != m_Queued.end();)
    {
        // A kStopAll entry waits for the whole component, any other for its own layer. Entries are
        // taken in order, and one that starts enables its state, so of two entries for the same
        // idle layer the second goes on waiting.
        bool const waits = queued->mode == kStopAll ? IsPlaying() : IsPlayingLayer(queued->state->GetLayer());
        if (waits)
        {
            ++queued;
            continue;
        }
        // The values are copied out because erasing destroys the entry, and it has to leave the
        // queue before its fade begins.
        AnimationState* state = queued->state;
        float const fade = queued->fadeTime;
        int const mode = queued->mode;
        queued = m_Queued.erase(queued);
        CrossFade(*state, fade, mode);
        needSample = true;
    }

    // 4. A state that just finished its fade is sampled once more on its last frame at full weight.
    if (usedBefore == 1 && stoppedByFade != nullptr && !needSample)
    {
        // The state is disabled by now, so it is enabled for one sample at its stopping time and
        // then gets its old time and weight back. Without this the targets would stay at the pose
        // of the update before, since nothing else is in use to be sampled.
        AnimationState& state = *stoppedByFade;
        float const wrapped = state.GetWrappedTime();
        float const weight = state.GetWeight();
        state.SetWrappedTime(state.GetStoppedWrappedTime());
        state.SetWeight(1.0f);
        state.SetEnabled(true);
        // Zeroed before and after the sample, so that neither this sample nor the next one starts
        // from a mask made for a different set of enabled states.
        m_ActiveStateMask = 0;
        Sample();
        state.SetWrappedTime(wrapped);
        state.SetWeight(weight);
        state.SetEnabled(false);
        m_ActiveStateMask = 0;
    }
    // 5. Sample what is in use.
    else if (needSample)
        Sample();

    // 6. Material instances are looked up again at the next update.
    for (BoundMaterial& material : m_BoundMaterials)
        material.instance = nullptr;
}

IMPLEMENT_CLASS_HAS_INIT(Animation)
IMPLEMENT_OBJECT_SERIALIZE(Animation)
