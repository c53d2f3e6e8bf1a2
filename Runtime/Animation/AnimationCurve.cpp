/*
 * Keeps keys in time order and evaluates them as cubic Hermite segments for float, vector and
 * rotation values. Evaluate stores the last segment it used as polynomial coefficients with a time
 * window, so nearby times skip the search; the methods here that change keys or infinity modes
 * drop that cache. Outside the keys, the infinity codes decide whether time is clamped, repeated
 * or mirrored. EvaluateWithoutCache computes a value directly and takes just an index hint from
 * the cache. Lookups use binary search, so keys given to Assign out of order need Sort before
 * evaluation.
 */
#include "Runtime/Animation/AnimationCurve.h"

#include "Runtime/Animation/CurveValueComponents.h"

#include <algorithm>
#include <cmath>

namespace
{
float const kInfinity = std::numeric_limits<float>::infinity();

// The components of a value that a stepped segment may hold: every one but for rotations.
int StepComponents(float const&) { return 1; }
int StepComponents(Vector3f const&) { return 3; }
// With a count of zero, ForEachStep never calls hold for a rotation.
int StepComponents(Quaternionf const&) { return 0; }

// Stepped segments, per component: an outgoing +infinity slope takes the right value, else an incoming
// one holds the left value. hold(component, value) is called for each stepped component.
template<class T, class Hold>
void ForEachStep(KeyframeTpl<T> const& lhs, KeyframeTpl<T> const& rhs, Hold hold)
{
    // Between (1, 2, 3) and (4, 5, 6), an outgoing +infinity on y alone holds y at 5 while x and z
    // still interpolate.
    for (int i = 0; i < StepComponents(lhs.value); ++i)
    {
        if (Component(lhs.outSlope, i) == kInfinity)
            hold(i, Component(rhs.value, i));
        else if (Component(rhs.inSlope, i) == kInfinity)
            hold(i, Component(lhs.value, i));
    }
}

template<class T> T Zero() { return T{}; }
} // namespace

int ToInternalInfinity(int wrapMode)
{
    switch (wrapMode)
    {
    case kWrapModeLoop: return kInternalRepeat;
    case kWrapModePingPong: return kInternalPingPong;
    default: return kInternalClamp;
    }
}

// Not an exact inverse: kWrapModeOnce is stored as the clamp code and comes back as
// kWrapModeClampForever.
int FromInternalInfinity(int code)
{
    switch (code)
    {
    case kInternalRepeat: return kWrapModeLoop;
    case kInternalPingPong: return kWrapModePingPong;
    default: return kWrapModeClampForever;
    }
}

float Repeat(float t, float length)
{
    // Nothing to repeat over an empty range; in double, so that large times keep their place in it
    if (!(length > 0.0f) || !std::isfinite(t))
        return 0.0f;
    // Floor, unlike truncation, also brings negative times into the range: t = -0.5 with length 2
    // gives -0.5 + 2 = 1.5.
    double const whole = static_cast<double>(length);
    float const r = static_cast<float>(t - std::floor(t / whole) * whole);
    // Rounding may land on either end
    if (r < 0.0f)
        return 0.0f;
    // The result stays below length: t = -1e-9 with length 1 rounds to 1.0 as a float and is moved
    // to the next value down.
    return r < length ? r : std::nextafter(length, 0.0f);
}

float PingPong(float t, float length)
{
    // One full cycle is twice the length: with length 2, t = 3 gives 2 - |3 - 2| = 1, on the way
    // back. A length of zero gives 0.
    return length - std::fabs(Repeat(t, length * 2.0f) - length);
}

template<class T>
int AnimationCurveTpl<T>::AddKey(Keyframe const& key)
{
    InvalidateCache();
    std::pair<typename KeyframeContainer::iterator, bool> inserted = m_Curve.insert(key);
    // The container refused the key because it already holds an equal one; that key stays
    // unchanged.
    if (!inserted.second)
        return -1;
    return static_cast<int>(inserted.first - m_Curve.begin());
}

template<class T>
void AnimationCurveTpl<T>::RemoveKeys(int first, int last)
{
    InvalidateCache();
    auto& keys = m_Curve.get_vector();
    int const count = static_cast<int>(keys.size());
    // The range is half open, and first is clamped before last because it is last's lower bound.
    // With five keys, (3, 9) erases keys 3 and 4, and (4, 1) erases nothing.
    first = std::clamp(first, 0, count);
    last = std::clamp(last, first, count);
    keys.erase(keys.begin() + first, keys.begin() + last);
}

template<class T>
void AnimationCurveTpl<T>::Assign(Keyframe const* first, Keyframe const* last)
{
    // Copies the keys in the order given, without sorting or dropping duplicates. The source must
    // not lie inside this curve's own vector, which assign does not allow.
    m_Curve.get_vector().assign(first, last);
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::Sort()
{
    // A stable sort keeps keys of equal time in their given order, which decides the left and
    // right side of a jump.
    std::stable_sort(m_Curve.get_vector().begin(), m_Curve.get_vector().end());
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::SetPreInfinity(int wrapMode)
{
    // The cached window may lie outside the keys and so depend on the old mode.
    InvalidateCache();
    m_PreInfinity = ToInternalInfinity(wrapMode);
}

template<class T>
void AnimationCurveTpl<T>::SetPostInfinity(int wrapMode)
{
    InvalidateCache();
    m_PostInfinity = ToInternalInfinity(wrapMode);
}

template<class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    if (m_Curve.empty())
        return std::make_pair(kInfinity, -kInfinity);
    return std::make_pair(GetKeys().front().time, GetKeys().back().time);
}

template<class T>
std::pair<float, float> AnimationCurveTpl<T>::GetPlayableRange() const
{
    if (m_Curve.empty())
        return std::make_pair(kInfinity, -kInfinity);
    // Keys from 1 to 3 with a clamped start and a repeating end give (1, +infinity).
    return std::make_pair(m_PreInfinity == kInternalClamp ? GetKeys().front().time : -kInfinity,
                          m_PostInfinity == kInternalClamp ? GetKeys().back().time : kInfinity);
}

template<class T>
int AnimationCurveTpl<T>::FindIndex(float t) const
{
    auto const& keys = GetKeys();
    // The end keys themselves also give -1, so a result of 0 or more means that t lies strictly
    // between them.
    if (keys.empty() || t <= keys.front().time || t >= keys.back().time)
        return -1;
    Cache none;
    // An index of -1 turns off the neighbour probes and leaves the binary search.
    none.index = -1;
    return FindIndex(none, t);
}

template<class T>
int AnimationCurveTpl<T>::FindIndex(Cache const& cache, float t) const
{
    auto const& keys = GetKeys();
    int const count = static_cast<int>(keys.size());
    int const i = cache.index;
    // Probe the neighbouring keys of the cached segment first
    if (i != -1 && i >= 0 && i < count)
    {
        if (t > keys[i].time)
        {
            // The loop reads up to keys[i + 3], hence the bound; closer to the end the binary
            // search takes over.
            if (i + 3 < count)
                for (int j = i; j < i + 3; ++j)
                    if (t < keys[j + 1].time)
                        return j;
        }
        else if (i >= 3)
        {
            for (int j = i - 1; j >= i - 3; --j)
                if (t > keys[j].time)
                    return j;
        }
    }
    Keyframe probe;
    probe.time = t;
    // The last key at or before t starts the segment. For keys at 0, 1 and 2, t = 1 gives 1; t = 2
    // gives 2, cut to 1 so that a right key exists. Callers that read the right key need at least
    // two keys.
    int j = static_cast<int>(std::upper_bound(keys.begin(), keys.end(), probe) - keys.begin()) - 1;
    j = std::min(j, count - 2);
    return std::max(j, 0);
}

template<class T>
float AnimationCurveTpl<T>::WrapTime(float t) const
{
    if (m_Curve.empty())
        return t;
    float const first = GetKeys().front().time;
    float const last = GetKeys().back().time;
    int code;
    float clamped;
    if (t < first)
    {
        code = m_PreInfinity;
        clamped = first;
    }
    else if (t > last)
    {
        code = m_PostInfinity;
        clamped = last;
    }
    else
        return t;
    // For keys from 1 to 3 and t = 4.5, repeating gives 1 + 1.5 = 2.5, ping-pong gives 1 + 0.5 =
    // 1.5 and clamping gives 3.
    switch (code)
    {
    case kInternalPingPong: return first + PingPong(t - first, last - first);
    case kInternalRepeat: return first + Repeat(t - first, last - first);
    default: return clamped;
    }
}

template<class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhsIndex, float timeOffset) const
{
    Keyframe const& lhs = GetKeys()[static_cast<size_t>(lhsIndex)];
    Keyframe const& rhs = GetKeys()[static_cast<size_t>(lhsIndex) + 1];
    cache.index = lhsIndex;
    // The offset moves the window, not the shape, so a repeated pass can reuse its segment at the
    // caller's own times.
    cache.time = timeOffset + lhs.time;
    cache.timeEnd = timeOffset + rhs.time;

    float dx = rhs.time - lhs.time;
    // A floor on the length keeps the divisions below finite when two keys share a time.
    if (dx < 0.0001f)
        dx = 0.0001f;
    T const dy = rhs.value - lhs.value;
    T const m1 = dx * lhs.outSlope;
    T const m2 = dx * rhs.inSlope;
    float const scale = 1.0f / (dx * dx);
    // Coefficients run from the cubic term down, in time since the left key. From 0 to 4 over 2
    // with flat slopes they are -1, 3, 0, 0, which gives 2 at d = 1 and 4 at d = 2.
    cache.coeff[0] = scale * ((m1 + m2 - dy - dy) * (1.0f / dx));
    cache.coeff[1] = scale * (dy + 2.0f * dy - m1 - m1 - m2);
    cache.coeff[2] = lhs.outSlope;
    cache.coeff[3] = lhs.value;
    // Must come last: an infinite slope has made these coefficients infinite or NaN, and the step
    // replaces them with a constant.
    ForEachStep(lhs, rhs, [&cache](int i, float held) {
        Component(cache.coeff[0], i) = Component(cache.coeff[1], i) = Component(cache.coeff[2], i) = 0.0f;
        Component(cache.coeff[3], i) = held;
    });
}

template<class T>
T AnimationCurveTpl<T>::EvaluateCache(float t) const
{
    return EvaluateCacheAt(t - m_Cache.time);
}

template<class T>
T AnimationCurveTpl<T>::EvaluateCacheAt(float d) const
{
    return ((m_Cache.coeff[0] * d + m_Cache.coeff[1]) * d + m_Cache.coeff[2]) * d + m_Cache.coeff[3];
}

template<class T>
T AnimationCurveTpl<T>::Single() const
{
    return m_Curve.empty() ? Zero<T>() : GetKeys().front().value;
}

template<class T>
T AnimationCurveTpl<T>::Evaluate(float t) const
{
    // Although const, this method rewrites m_Cache below. The hit test comes before any look at
    // the keys, so a key change without InvalidateCache would still return the old curve.
    if (t > m_Cache.time && t < m_Cache.timeEnd)
        return EvaluateCache(t);
    // A curve needs a segment: one key is a constant, none is zero
    if (!IsValid())
        return Single();

    float const first = GetKeys().front().time;
    float const last = GetKeys().back().time;
    if (t > last || t < first)
    {
        bool const after = t > last;
        int const code = after ? m_PostInfinity : m_PreInfinity;
        // A mirrored pass runs its segment backwards, which a window that is merely shifted cannot
        // express.
        if (code == kInternalPingPong)
            return EvaluateWithoutCache(t);
        if (code == kInternalRepeat)
        {
            float const wrapped = first + Repeat(t - first, last - first);
            // For keys at 0 and 2, t = 5 wraps to 1 with an offset of 4, so the segment is cached
            // for 4 to 6 and a following t = 5.5 is a hit.
            CalculateCacheData(m_Cache, FindIndex(m_Cache, wrapped), t - wrapped);
            // Far from the keys t − time has lost the precision that the wrapped time keeps
            return EvaluateCacheAt(wrapped - GetKeys()[static_cast<size_t>(m_Cache.index)].time);
        }
        else
        {
            // Clamped ends are cached as constants
            m_Cache.time = after ? last : t - 1000.0f;
            // Before the keys the window starts 1000 below t, so t itself lies inside it; after
            // them it has no end.
            m_Cache.timeEnd = after ? kInfinity : first;
            m_Cache.coeff[0] = m_Cache.coeff[1] = m_Cache.coeff[2] = Zero<T>();
            // Evaluated rather than read from the end key, so a stepped end segment clamps to the
            // value it holds, not the key's own.
            m_Cache.coeff[3] = EvaluateWithoutCache(after ? last : first);
        }
    }
    else
        CalculateCacheData(m_Cache, FindIndex(m_Cache, t), 0.0f);
    return EvaluateCache(t);
}

template<class T>
T AnimationCurveTpl<T>::EvaluateWithoutCache(float t) const
{
    if (!IsValid())
        return Single();
    float const wrapped = WrapTime(t);
    int const i = FindIndex(m_Cache, wrapped);
    Keyframe const& lhs = GetKeys()[static_cast<size_t>(i)];
    Keyframe const& rhs = GetKeys()[static_cast<size_t>(i) + 1];
    float const dx = rhs.time - lhs.time;
    // Keys at one time: the left key
    float const s = dx > 0.0f ? (wrapped - lhs.time) / dx : 0.0f;
    // Slopes are per unit of time while s runs from 0 to 1, so they are scaled by the segment
    // length.
    T value = HermiteInterpolate(s, lhs.value, dx * lhs.outSlope, dx * rhs.inSlope, rhs.value);
    // Overwrites the components that an infinite slope spoiled in the interpolation above.
    ForEachStep(lhs, rhs, [&value](int i, float held) { Component(value, i) = held; });
    return value;
}

namespace
{
// A key's frame: time · rate rounded to the nearest integer, halves away from zero.
int KeyFrame(float time, float rate)
{
    return static_cast<int>(std::round(time * rate));
}

// The first key at or after frame / rate when its frame passes the test, else its predecessor when
// that one does, else -1.
template<class Keys, class Test>
int FindFrame(Keys const& keys, int frame, float sampleRate, Test passes)
{
    if (keys.empty())
        return -1;
    typename Keys::value_type probe;
    probe.time = static_cast<float>(frame) / sampleRate;
    int const i = static_cast<int>(std::lower_bound(keys.begin(), keys.end(), probe) - keys.begin());
    int const count = static_cast<int>(keys.size());
    // A last key just short of the asked time can still round to its frame: at rate 10, a key at
    // 0.96 counts as frame 10.
    if (i == count)
        return passes(KeyFrame(keys.back().time, sampleRate)) ? count - 1 : -1;
    if (passes(KeyFrame(keys[i].time, sampleRate)))
        return i;
    // At i = 0 this is the key that has just failed, so the result is -1.
    int const previous = std::max(i - 1, 0);
    return passes(KeyFrame(keys[previous].time, sampleRate)) ? previous : -1;
}
} // namespace

template<class T>
int AnimationCurveTpl<T>::FindFirstFrame(int frame, float sampleRate) const
{
    return FindFrame(GetKeys(), frame, sampleRate, [frame](int keyFrame) { return keyFrame >= frame; });
}

template<class T>
int AnimationCurveTpl<T>::FindLastFrame(int frame, float sampleRate) const
{
    return FindFrame(GetKeys(), frame, sampleRate, [frame](int keyFrame) { return keyFrame <= frame; });
}

// The member definitions live in this source file, so a further value type needs its own line here
// to link.
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
