#pragma once

// Keyframed curves: keys ordered by time, each with a value and incoming and outgoing slopes, evaluated
// as the cubic Hermite spline through them and extended before the first and after the last key by a
// wrap rule. Evaluation keeps the polynomial of the last segment it used, so sampling a curve at
// steadily advancing times costs one cubic per call. Instantiated for float, Vector3f and Quaternionf
// (quaternions are four plain numbers here: nothing is normalised).

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Utilities/vector_set.h"

#include <limits>
#include <utility>

// One key. Keys compare by time only.
template<class T>
struct KeyframeTpl
{
    float time = 0.0f;
    T value{};
    // +infinity in a component makes the segment ending here hold its left value.
    T inSlope{};
    // +infinity in a component makes the segment starting here take its right value.
    T outSlope{};

    KeyframeTpl() = default;
    KeyframeTpl(float inTime, T const& inValue) : time(inTime), value(inValue) {}
    KeyframeTpl(float inTime, T const& inValue, T const& in, T const& out) : time(inTime), value(inValue), inSlope(in), outSlope(out) {}

    bool operator<(KeyframeTpl const& other) const { return time < other.time; }

    static constexpr bool kTransferHoldsNoReferences = true;
    static constexpr bool kAllowTransferOptimization = true;
    static char const* GetTypeString() { return "Keyframe"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};

// Public wrap modes (the scripts' values) and the codes a curve stores.
enum
{
    kWrapModeDefault = 0,
    kWrapModeOnce = 1,
    kWrapModeLoop = 2,
    kWrapModePingPong = 4,
    kWrapModeClampForever = 8
};
enum
{
    kInternalPingPong = 0,
    kInternalRepeat = 1,
    kInternalClamp = 2
};
int ToInternalInfinity(int wrapMode);
int FromInternalInfinity(int code);

// t − floor(t / length) · length, within [0, length); 0 when length is not positive or t not finite.
float Repeat(float t, float length);
// length − |Repeat(t, 2·length) − length|.
float PingPong(float t, float length);

template<class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;
    typedef vector_set<Keyframe> KeyframeContainer;

    // The polynomial of one segment in curve time: value at t is ((c0·d + c1)·d + c2)·d + c3 with
    // d = t − time, for time < t < timeEnd.
    struct Cache
    {
        int index = 0;
        float time = std::numeric_limits<float>::infinity();
        float timeEnd = 0.0f;
        T coeff[4] = {};
        void Invalidate()
        {
            index = 0;
            time = std::numeric_limits<float>::infinity();
        }
    };

    AnimationCurveTpl() = default;

    void InvalidateCache() { m_Cache.Invalidate(); }
    bool IsValid() const { return m_Curve.size() >= 2; }
    int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }
    Keyframe const& GetKey(int index) const { return m_Curve.get_vector()[static_cast<size_t>(index)]; }
    // Whoever changes keys through this keeps them sorted and invalidates the cache.
    Keyframe& GetKey(int index) { return m_Curve.get_vector()[static_cast<size_t>(index)]; }
    typename KeyframeContainer::container const& GetKeys() const { return m_Curve.get_vector(); }

    // Inserts in time order; -1 and nothing inserted when a key has the same time.
    int AddKey(Keyframe const& key);
    // Erases the keys [first, last).
    void RemoveKeys(int first, int last);
    // Replaces the keys as given (no sorting).
    void Assign(Keyframe const* first, Keyframe const* last);
    void Sort();

    void SetPreInfinity(int wrapMode);
    void SetPostInfinity(int wrapMode);
    int GetPreInfinity() const { return FromInternalInfinity(m_PreInfinity); }
    int GetPostInfinity() const { return FromInternalInfinity(m_PostInfinity); }
    int GetPreInfinityCode() const { return m_PreInfinity; }
    int GetPostInfinityCode() const { return m_PostInfinity; }

    // (first, last) key time; (+infinity, −infinity) without keys.
    std::pair<float, float> GetRange() const;
    // The range, open on each side whose wrap rule is not clamp.
    std::pair<float, float> GetPlayableRange() const;

    // −1 at or outside the key range; else the segment's left key.
    int FindIndex(float t) const;
    int FindIndex(Cache const& cache, float t) const;

    // The value at t; fewer than two keys give the single key's value or zero.
    T Evaluate(float t) const;
    T EvaluateWithoutCache(float t) const;
    float WrapTime(float t) const;
    void CalculateCacheData(Cache& cache, int lhsIndex, float timeOffset) const;

    // Key indices bounding a frame range at a sample rate; −1 when none.
    int FindFirstFrame(int frame, float sampleRate) const;
    int FindLastFrame(int frame, float sampleRate) const;

    Cache const& GetCache() const { return m_Cache; }

    static constexpr bool kTransferHoldsNoReferences = true;
    static char const* GetTypeString() { return "AnimationCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Curve, "m_Curve", kHideInEditorMask);
        transfer.Transfer(m_PreInfinity, "m_PreInfinity", kHideInEditorMask);
        transfer.Transfer(m_PostInfinity, "m_PostInfinity", kHideInEditorMask);
        if (TransferFunction::ReadsData())
            InvalidateCache();
    }

private:
    T EvaluateCache(float t) const;
    // The cached polynomial at d past the segment's start.
    T EvaluateCacheAt(float d) const;
    T Single() const;

    mutable Cache m_Cache;
    KeyframeContainer m_Curve;
    int m_PreInfinity = kInternalClamp;
    int m_PostInfinity = kInternalClamp;
};

// The segment's value: (2s³ − 3s² + 1)·p0 + (s³ − 2s² + s)·m0 + (s³ − s²)·m1 + (3s² − 2s³)·p1.
template<class T>
inline T HermiteInterpolate(float s, T const& p0, T const& m0, T const& m1, T const& p1)
{
    float const s2 = s * s;
    float const s3 = s2 * s;
    return (2.0f * s3 - 3.0f * s2 + 1.0f) * p0 + (s3 - 2.0f * s2 + s) * m0 + (s3 - s2) * m1 + (3.0f * s2 - 2.0f * s3) * p1;
}

typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
