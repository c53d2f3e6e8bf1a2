/*
 * Edits and measures a clip's curves, which sit in separate lists for rotation, position, scale
 * and floats. SetCurve sends Transform rotation, position and scale properties to
 * SetTransformCurve, which merges one component at a time into a shared vector or quaternion
 * curve; other properties become whole float curves. Loading, edits that change the clip through
 * its curve methods, and destruction reach NotifyUsers, which hands the clip's user list to one
 * callback shared by all clips. ClipAnimation works on the lists from outside the class and cuts
 * them to a frame range.
 */
#include "Runtime/Animation/AnimationClip.h"

#include "Runtime/Animation/AnimationCurveUtility.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <limits>

namespace
{
// One callback serves all clips; null, the starting value, means that changes are not reported.
AnimationClip::DidModifyClipCallback* gDidModifyClipCallback = nullptr;

void Widen(std::pair<float, float>& range, std::pair<float, float> const& other)
{
    // Min and max let (+infinity, -infinity) stand for "nothing yet": widened by (1, 3) it becomes
    // (1, 3), then by (0, 2) it becomes (0, 3).
    range.first = std::min(range.first, other.first);
    range.second = std::max(range.second, other.second);
}

// The record with the path, or null.
template<class Records>
typename Records::value_type* FindPath(Records& records, std::string const& path)
{
    // The pointer leads into the vector, so it must not be kept once a record is added or removed.
    for (auto& record : records)
        if (record.path == path)
            return &record;
    return nullptr;
}

template<class Records>
bool RemovePath(Records& records, std::string const& path)
{
    auto found = std::find_if(records.begin(), records.end(), [&](auto const& record) { return record.path == path; });
    if (found == records.end())
        return false;
    records.erase(found);
    return true;
}

// Merges the float curve into the component the property's last character names.
template<class Records>
void AssignComponent(Records& records, std::string const& path, std::string const& property, AnimationCurve const& curve,
                     char const* components)
{
    typename Records::value_type* record = FindPath(records, path);
    if (record == nullptr)
    {
        records.push_back(typename Records::value_type());
        record = &records.back();
        record->path = path;
        // A new record takes the infinity modes of the first curve assigned to it; for a record
        // that already exists they are not copied here.
        record->curve.SetPreInfinity(curve.GetPreInfinity());
        record->curve.SetPostInfinity(curve.GetPostInfinity());
    }
    // With "xyz", localPosition.y gives index 1. strchr also matches the terminating zero, hence
    // the second test below; an empty property has no last character to read.
    char const* component = property.empty() ? nullptr : std::strchr(components, property.back());
    if (component == nullptr || *component == '\0')
    {
        ErrorString("Can't assign curve because " + property + " is not a valid Transform property.");
        return;
    }
    CombineCurve(curve, static_cast<int>(component - components), record->curve);
}

template<class Records>
void ClipCurves(Records& records, int first, int last, int count, float rate, bool addLoopFrame)
{
    for (auto& record : records)
    {
        ClipAnimationCurve(record.curve, first, last, rate);
        // kWrapModeOnce becomes the internal clamp, so times outside the cut range hold the end
        // values, whatever modes the curve had before.
        record.curve.SetPreInfinity(kWrapModeOnce);
        record.curve.SetPostInfinity(kWrapModeOnce);
        if (addLoopFrame)
            AddLoopingFrame(record.curve, count, rate);
    }
}
} // namespace

void ScriptAssetReference::RemapInstanceID(RemapPPtrTransfer& transfer)
{
    m_InstanceID = transfer.GetNewInstanceIDforOldInstanceID(m_InstanceID);
}

AnimationClip::AnimationClip(ObjectCreationMode mode) : NamedObject(mode) {}

AnimationClip::~AnimationClip()
{
    // The members still exist while the destructor body runs, so the callback can walk the user
    // list; the null clip tells it that this one is going away.
    NotifyUsers(nullptr);
}

void AnimationClip::SetDidModifyClipCallback(DidModifyClipCallback* callback)
{
    gDidModifyClipCallback = callback;
}

void AnimationClip::NotifyUsers(AnimationClip* clip)
{
    if (gDidModifyClipCallback != nullptr)
        gDidModifyClipCallback(clip, m_AnimationStates);
}

void AnimationClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Comes after the base class, so users hear of the clip once that part of loading is done.
    NotifyUsers(this);
}

namespace
{
// The range of every curve by rangeOf, then the first and last events.
template<class RangeOf>
std::pair<float, float> ClipRange(AnimationClip const& clip, RangeOf rangeOf)
{
    float const infinity = std::numeric_limits<float>::infinity();
    std::pair<float, float> range(infinity, -infinity);
    for (AnimationClip::QuaternionCurve const& record : clip.GetRotationCurves())
        Widen(range, rangeOf(record.curve));
    for (AnimationClip::Vector3Curve const& record : clip.GetPositionCurves())
        Widen(range, rangeOf(record.curve));
    for (AnimationClip::Vector3Curve const& record : clip.GetScaleCurves())
        Widen(range, rangeOf(record.curve));
    for (AnimationClip::FloatCurve const& record : clip.GetFloatCurves())
        Widen(range, rangeOf(record.curve));
    // Events are kept sorted by time, so the first and last bound the rest.
    if (!clip.GetEvents().empty())
        Widen(range, std::make_pair(clip.GetEvents().front().time, clip.GetEvents().back().time));
    return range;
}
} // namespace

std::pair<float, float> AnimationClip::GetRange() const
{
    return ClipRange(*this, [](auto const& curve) { return curve.GetRange(); });
}

std::pair<float, float> AnimationClip::GetPlayableRange() const
{
    // A curve that repeats or ping-pongs past an end reports infinity there, so one such curve
    // makes the clip's range endless on that side.
    return ClipRange(*this, [](auto const& curve) { return curve.GetPlayableRange(); });
}

bool AnimationClip::SetTransformCurve(std::string const& path, std::string const& property, AnimationCurve const* curve)
{
    struct Kind
    {
        char const* stored;
        char const* script;
        char const* removal;
        char const* components;
    };
    Kind const kinds[] = {
        {"m_LocalRotation", "localRotation", "Can't remove individual animation rotation curve %s you must remove the entire animation curve with m_LocalRotation.", "xyzw"},
        {"m_LocalPosition", "localPosition", "Can't remove individual position animation curve %s you must remove the entire animation curve with m_LocalPosition.", "xyz"},
        {"m_LocalScale", "localScale", "Can't remove individual scale animation curve %s you must remove the entire animation curve with m_LocalScale.", "xyz"},
    };
    for (int k = 0; k < 3; ++k)
    {
        Kind const& kind = kinds[k];
        // The prefix match accepts the whole property as well as one with a component, such as
        // localScale.x, under the stored or the script name.
        if (!BeginsWith(property, kind.stored) && !BeginsWith(property, kind.script))
            continue;
        if (curve != nullptr)
        {
            if (k == 0)
                AssignComponent(m_RotationCurves, path, property, *curve, kind.components);
            else
                AssignComponent(k == 1 ? m_PositionCurves : m_ScaleCurves, path, property, *curve, kind.components);
            return true;
        }
        // Components share one curve record, so removal takes the whole property: localPosition
        // removes the record, while localPosition.x logs an error and changes nothing.
        if (property != kind.stored && property != kind.script)
        {
            std::string message = kind.removal;
            message.replace(message.find("%s"), 2, property);
            ErrorString(message);
            return false;
        }
        // False when the path has no record, which lets SetCurve skip the notification.
        return k == 0 ? RemovePath(m_RotationCurves, path) : RemovePath(k == 1 ? m_PositionCurves : m_ScaleCurves, path);
    }
    return false;
}

void AnimationClip::SetCurve(std::string const& path, int classID, ScriptAssetReference script, std::string const& property,
                             AnimationCurve const* curve)
{
    // Other Transform properties go to the float curves, and so do these names under another
    // class.
    bool const transformProperty = classID == ClassID(Transform) &&
                                   (BeginsWith(property, "m_LocalRotation") || BeginsWith(property, "localRotation") ||
                                    BeginsWith(property, "m_LocalPosition") || BeginsWith(property, "localPosition") ||
                                    BeginsWith(property, "m_LocalScale") || BeginsWith(property, "localScale"));
    if (transformProperty)
    {
        if (!SetTransformCurve(path, property, curve))
            return;
    }
    else
    {
        // The four fields together identify a float curve; the same attribute under another script
        // is a separate record.
        auto found = std::find_if(m_FloatCurves.begin(), m_FloatCurves.end(), [&](FloatCurve const& record) {
            return record.classID == classID && record.path == path && record.attribute == property && record.script == script;
        });
        if (curve == nullptr)
        {
            // Removing an absent curve changes nothing, so users are not told and the clip is not
            // marked dirty.
            if (found == m_FloatCurves.end())
                return;
            m_FloatCurves.erase(found);
        }
        else if (found == m_FloatCurves.end())
        {
            m_FloatCurves.push_back(FloatCurve());
            FloatCurve& record = m_FloatCurves.back();
            record.path = path;
            record.attribute = property;
            record.classID = classID;
            record.script = script;
            record.curve = *curve;
        }
        else
            found->curve = *curve;
    }
    NotifyUsers(this);
    SetDirty();
}

void AnimationClip::ClearCurves()
{
    // Events and the sample rate stay as they are.
    m_RotationCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    NotifyUsers(this);
    SetDirty();
}

void AnimationClip::EnsureQuaternionContinuity()
{
    // The leading :: picks the free function; without it the name would find this method, which
    // takes no argument, and the call would not compile.
    for (QuaternionCurve& record : m_RotationCurves)
        ::EnsureQuaternionContinuity(record.curve);
    NotifyUsers(this);
    SetDirty();
}

void AnimationClip::AddEvent(AnimationEvent const& event)
{
    // With events at 1, 2 and 2, a new one at 2 goes to index 1, ahead of its equals. Inserting in
    // place keeps the order that ClipRange relies on.
    auto place = std::find_if(m_Events.begin(), m_Events.end(), [&](AnimationEvent const& other) { return !(other.time < event.time); });
    m_Events.insert(place, event);
    NotifyUsers(this);
}

void ClipAnimation(AnimationClip& clip, int firstFrame, int lastFrame, bool addLoopFrame)
{
    int const first = std::min(firstFrame, lastFrame);
    int const last = std::max(firstFrame, lastFrame);
    // Both ends count: frames 20 and 10 give first 10, last 20 and a count of 11.
    int const count = last - first + 1;
    float const rate = clip.GetSampleRate();
    ClipCurves(clip.GetRotationCurves(), first, last, count, rate, addLoopFrame);
    // Must follow ClipCurves, which adds the loop frame that this step adjusts.
    if (addLoopFrame)
        for (AnimationClip::QuaternionCurve& record : clip.GetRotationCurves())
            EnsureQuaternionContinuityLoopFrame(record.curve);
    ClipCurves(clip.GetPositionCurves(), first, last, count, rate, addLoopFrame);
    ClipCurves(clip.GetScaleCurves(), first, last, count, rate, addLoopFrame);
    ClipCurves(clip.GetFloatCurves(), first, last, count, rate, addLoopFrame);
}

IMPLEMENT_CLASS(AnimationClip)
IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)
