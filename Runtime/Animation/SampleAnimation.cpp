/*
 * Poses a hierarchy from one clip at one time. The time is wrapped once, so all curves are read at
 * the same moment, and each value goes straight through the pointer that the binder resolved below
 * the root. After a write the target object is woken and marked dirty. A curve that is invalid,
 * does not bind or binds to an unexpected kind is skipped without stopping the rest.
 */
#include "Runtime/Animation/SampleAnimation.h"

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"

#include <cmath>

float WrapTime(float t, std::pair<float, float> const& range, int wrapMode)
{
    float const start = range.first;
    float const end = range.second;
    // An empty or unbounded range (a clip without keys) has nothing to wrap into
    if ((!(t > end) && !(t < start)) || !(start <= end) || !std::isfinite(end - start))
        return t;
    // Past this point t lies outside the range: a t equal to end stays at end even when looping.
    float const length = end - start;
    switch (wrapMode)
    {
    // With range 1 to 3, t = 3.5 gives 1 + Repeat(2.5, 2) = 1.5.
    case kWrapModeLoop: return start + Repeat(t - start, length);
    // A full cycle is there and back, hence twice the length. With range 1 to 3, t = 4 gives
    // Repeat(3, 4) = 3, then 2 - |3 - 2| = 1, so the result is 2 on the way back.
    case kWrapModePingPong: return start + (length - std::fabs(Repeat(t - start, 2.0f * length) - length));
    case kWrapModeOnce:
    case kWrapModeClampForever: return t > end ? end : start;
    default: return t;
    }
}

namespace
{
// Binds the key below root; true with bound filled when it resolves to a target of the expected kind.
bool Bind(Transform& root, char const* path, int classID, char const* attribute, BoundCurve& bound)
{
    CurveID id;
    id.path = path;
    id.classID = classID;
    id.attribute = attribute;
    return GetAnimationBinder().BindCurve(id, bound, root);
}

// Needed after each write because the raw pointer bypasses the object's own setters.
void Written(BoundCurve const& bound)
{
    bound.targetObject->AwakeFromLoad(kDefaultAwakeFromLoad);
    bound.targetObject->SetDirty();
}

// The kind check protects the cast inside write: the pointer is untyped, so kind must name the
// target whose type write assumes.
template<class Records, class Write>
void SampleTransformCurves(Transform& root, Records const& records, char const* attribute, int kind, float t, Write write)
{
    for (auto const& record : records)
    {
        BoundCurve bound;
        if (!record.curve.IsValid() || !Bind(root, record.path.c_str(), ClassID(Transform), attribute, bound) ||
            bound.targetType != kind)
            continue;
        write(bound.targetPtr, record.curve.Evaluate(t));
        Written(bound);
    }
}
} // namespace

void SampleAnimation(Krelo::GameObject& gameObject, AnimationClip& clip, float time, int wrapMode)
{
    Transform* root = gameObject.QueryComponent<Transform>();
    if (root == nullptr)
        return;
    float const t = WrapTime(time, clip.GetRange(), wrapMode);

    // Transforms: rotations normalised (a zero rotation becomes the identity), positions and scales as they are
    SampleTransformCurves(*root, clip.GetRotationCurves(), "m_LocalRotation", kBindTransformRotation, t,
                          [](void* target, Quaternionf const& value) { *static_cast<Quaternionf*>(target) = NormalizeSafe(value); });
    auto vector = [](void* target, Vector3f const& value) { *static_cast<Vector3f*>(target) = value; };
    SampleTransformCurves(*root, clip.GetPositionCurves(), "m_LocalPosition", kBindTransformPosition, t, vector);
    SampleTransformCurves(*root, clip.GetScaleCurves(), "m_LocalScale", kBindTransformScale, t, vector);

    // Float and bool fields of components and scripts
    for (AnimationClip::FloatCurve const& record : clip.GetFloatCurves())
    {
        BoundCurve bound;
        if (!record.curve.IsValid() || !Bind(*root, record.path.c_str(), record.classID, record.attribute.c_str(), bound))
            continue;
        float const value = record.curve.Evaluate(t);
        // Bools are stored as one byte, and values within 0.001 of zero count as false: 0.0005
        // clears the field, -0.5 sets it.
        if (bound.targetType == kBindFloat)
            *static_cast<float*>(bound.targetPtr) = value;
        else if (bound.targetType == kBindFloatToBool)
            *static_cast<UInt8*>(bound.targetPtr) = value > 0.001f || value < -0.001f;
        else
            continue;
        Written(bound);
    }
}
