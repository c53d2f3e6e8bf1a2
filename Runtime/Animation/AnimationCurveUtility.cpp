/*
 * Derives slopes for curve keys and rebuilds key lists for clipping, looping and merging. Two
 * building blocks recur: CalculateInbetweenKey, which makes a key inside a segment without
 * changing the segment's shape, and the RecalculateSplineSlope pair, which take a key's tangent
 * from the secants to its neighbours. Slopes depend on neighbouring times and values, so keys are
 * inserted or flipped first and smoothed afterwards. Code that writes through GetKey leaves the
 * curve's cached segment stale until InvalidateCache is called. Frame numbers become curve times
 * by dividing by the sample rate.
 */
#include "Runtime/Animation/AnimationCurveUtility.h"

#include "Runtime/Animation/CurveValueComponents.h"

#include <cmath>
#include <vector>

namespace
{
float const kSafeDelta = 0.00001f;

template<class T> T Filled(float v);
template<> float Filled<float>(float v) { return v; }
template<> Vector3f Filled<Vector3f>(float v) { return Vector3f(v, v, v); }
template<> Quaternionf Filled<Quaternionf>(float v) { return Quaternionf(v, v, v, v); }

// Writes through GetKey and leaves the cache alone, so the caller has to invalidate it afterwards,
// as both callers here do.
template<class T>
void SetBothSlopes(AnimationCurveTpl<T>& curve, int k, T const& slope)
{
    curve.GetKey(k).inSlope = slope;
    curve.GetKey(k).outSlope = slope;
}

// The two weights add up to 1 for any bias. With m1 = 2, m2 = 4 and bias 0.5 they are 0.75 and
// 0.25, which gives 2.5.
template<class T>
T WeightedSlope(T const& m1, T const& m2, float bias)
{
    return (0.5f + 0.5f * bias) * m1 + ((1.0f - bias) * 0.5f) * m2;
}

// Frame rounding: halves away from zero.
int RoundFrame(float v)
{
    // The cast truncates towards zero, so negative values are negated before the half is added:
    // 2.5 becomes 3 and -2.5 becomes -3.
    return v > 0.0f ? static_cast<int>(v + 0.5f) : -static_cast<int>(0.5f - v);
}
} // namespace

// Zero for keys at nearly the same time keeps an infinite slope out of the averages; an infinite
// slope in a key would mean a stepped segment.
float SafeDeltaDivide(float delta, float dt)
{
    return std::fabs(dt) > kSafeDelta ? delta / dt : 0.0f;
}

Vector3f SafeDeltaDivide(Vector3f const& delta, float dt)
{
    return std::fabs(dt) > kSafeDelta ? delta / dt : Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf SafeDeltaDivide(Quaternionf const& delta, float dt)
{
    return std::fabs(dt) > kSafeDelta ? delta / dt : Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
}

// Evaluates the Hermite segment at time and uses its derivative there for both slopes, so
// replacing the segment by its two halves keeps the shape. From (0, 0) to (2, 4) with zero slopes,
// time 1 gives t = 0.5, value 2 and slope 6 / 2 = 3.
template<class T>
KeyframeTpl<T> CalculateInbetweenKey(KeyframeTpl<T> const& lhs, KeyframeTpl<T> const& rhs, float time)
{
    float const dx = rhs.time - lhs.time;
    float const t = (time - lhs.time) / dx;
    // The tolerance lets a time that misses the segment by a rounding error still be evaluated as
    // part of it.
    if (t < -0.00001f || t > 1.00001f)
    {
        KeyframeTpl<T> copy = t < -0.00001f ? lhs : rhs;
        copy.time = time;
        copy.inSlope = copy.outSlope = T{};
        return copy;
    }
    // Key slopes are per unit of curve time while the Hermite basis runs from 0 to 1, so they are
    // scaled by dx here and the derivative is divided by dx below.
    T const m0 = lhs.outSlope * dx;
    T const m1 = rhs.inSlope * dx;
    KeyframeTpl<T> key;
    key.time = time;
    key.value = HermiteInterpolate(t, lhs.value, m0, m1, rhs.value);
    // A segment too short to divide by gets a fixed steep slope in all components instead.
    T const slope = dx > 1.7453293e-07f ? HermiteInterpolateDerived(t, lhs.value, m0, m1, rhs.value) / dx : Filled<T>(5729578.0f);
    key.inSlope = key.outSlope = slope;
    return key;
}

// Needs at least two keys, because a segment is read as keys i and i + 1. FindIndex gives -1 at
// the end keys as well, so their exact times are mapped to the first or last segment by hand.
template<class T>
KeyframeTpl<T> CalculateInbetweenKey(AnimationCurveTpl<T> const& curve, float time)
{
    int i = curve.FindIndex(time);
    // At or outside the range: the segment the time touches
    if (i < 0)
        i = time <= curve.GetKey(0).time ? 0 : curve.GetKeyCount() - 2;
    return CalculateInbetweenKey(curve.GetKey(i), curve.GetKey(i + 1), time);
}

// An end key has one neighbour, so it takes that single secant and bias has no effect. An inner
// key blends two: for keys (0, 0), (1, 2), (3, 2) the middle one has secants 2 and 0, and bias 0
// gives slope 1. Out-of-range k or fewer than two keys changes nothing.
template<class T>
void RecalculateSplineSlope(AnimationCurveTpl<T>& curve, int k, float bias)
{
    int const n = curve.GetKeyCount();
    if (n < 2 || k < 0 || k >= n)
        return;
    T slope;
    if (k == 0)
        slope = (curve.GetKey(1).value - curve.GetKey(0).value) / (curve.GetKey(1).time - curve.GetKey(0).time);
    else if (k == n - 1)
        slope = (curve.GetKey(n - 1).value - curve.GetKey(n - 2).value) / (curve.GetKey(n - 1).time - curve.GetKey(n - 2).time);
    else
    {
        T const m1 = SafeDeltaDivide(curve.GetKey(k).value - curve.GetKey(k - 1).value, curve.GetKey(k).time - curve.GetKey(k - 1).time);
        T const m2 = SafeDeltaDivide(curve.GetKey(k + 1).value - curve.GetKey(k).value, curve.GetKey(k + 1).time - curve.GetKey(k).time);
        slope = WeightedSlope(m1, m2, bias);
    }
    SetBothSlopes(curve, k, slope);
    curve.InvalidateCache();
}

// For a key between the ends the result equals RecalculateSplineSlope. The two differ at the first
// and last key, which here use keys n - 2 and 1 as neighbours and obey bias.
template<class T>
void RecalculateSplineSlopeLoop(AnimationCurveTpl<T>& curve, int k, float bias)
{
    int const n = curve.GetKeyCount();
    if (n < 2 || k < 0 || k >= n)
        return;
    int previous = k - 1;
    int next = k + 1;
    if (k == 0 || k == n - 1)
    {
        previous = n - 2;
        next = 1;
    }
    T const m1 = SafeDeltaDivide(curve.GetKey(k).value - curve.GetKey(previous).value, curve.GetKey(k).time - curve.GetKey(previous).time);
    T const m2 = SafeDeltaDivide(curve.GetKey(next).value - curve.GetKey(k).value, curve.GetKey(next).time - curve.GetKey(k).time);
    SetBothSlopes(curve, k, WeightedSlope(m1, m2, bias));
    curve.InvalidateCache();
}

// The new key changes the secants of itself and its direct neighbours, so exactly these are
// smoothed again and any tangents the neighbours had are overwritten. Smoothing moves no key, so i
// stays valid throughout. A first key on an empty curve keeps zero slopes.
int AddKeySmoothTangents(AnimationCurveTpl<float>& curve, float time, float value)
{
    int const i = curve.AddKey(KeyframeTpl<float>(time, value));
    if (i == -1)
        return -1;
    if (i > 0)
        RecalculateSplineSlope(curve, i - 1, 0.0f);
    RecalculateSplineSlope(curve, i, 0.0f);
    if (i + 1 < curve.GetKeyCount())
        RecalculateSplineSlope(curve, i + 1, 0.0f);
    return i;
}

// The key is taken by value because its time may be replaced. Its value and slopes are kept even
// when the old time is restored, and the neighbours' slopes are not touched.
int MoveCurveKey(AnimationCurveTpl<float>& curve, int index, KeyframeTpl<float> key)
{
    if (index < 0 || index >= curve.GetKeyCount())
        return -1;
    float const oldTime = curve.GetKey(index).time;
    // Removed before the search so that the key cannot collide with itself; this also leaves
    // oldTime free to fall back on.
    curve.RemoveKeys(index, index + 1);
    int const count = curve.GetKeyCount();
    if (count > 0)
    {
        // FindIndex returns -1 both before the first and after the last key. Clamping turns the
        // negative probes into key 0, and count - 1 covers the far end.
        int const j = curve.FindIndex(key.time);
        int const probes[] = {j - 1, j, j + 1, count - 1};
        for (int probe : probes)
        {
            int const clamped = std::min(std::max(probe, 0), count - 1);
            if (std::fabs(curve.GetKey(clamped).time - key.time) < 0.00001f)
            {
                key.time = oldTime;
                break;
            }
        }
    }
    return curve.AddKey(key);
}

// Builds the new keys in a separate list, so the original curve can still be sampled for border
// keys until Assign replaces it.
template<class T>
void ClipAnimationCurve(AnimationCurveTpl<T>& curve, int start, int end, float sampleRate)
{
    typedef KeyframeTpl<T> Key;
    if (curve.GetKeyCount() < 2)
    {
        curve.RemoveKeys(0, curve.GetKeyCount());
        return;
    }
    std::pair<float, float> const range = curve.GetRange();
    int const firstFrame = RoundFrame(range.first * sampleRate);
    int const lastFrame = RoundFrame(range.second * sampleRate);
    // Clamping to the keyed frames means nothing is extrapolated: with keys from 0 to 1 at rate
    // 30, frames 10 to 100 become 10 to 30. A range wholly outside the keys collapses to one frame
    // and empties the curve.
    start = std::min(std::max(start, firstFrame), lastFrame);
    end = std::min(std::max(end, firstFrame), lastFrame);
    if (start == end)
    {
        curve.RemoveKeys(0, curve.GetKeyCount());
        return;
    }

    std::vector<Key> keys;
    int const startIndex = curve.FindFirstFrame(start, sampleRate);
    // A key that rounds to the start frame is kept with its own slopes; otherwise one is made on
    // the curve.
    keys.push_back(startIndex != -1 && RoundFrame(curve.GetKey(startIndex).time * sampleRate) == start
                       ? curve.GetKey(startIndex)
                       : CalculateInbetweenKey(curve, static_cast<float>(start) / sampleRate));
    for (int i = 0; i < curve.GetKeyCount(); ++i)
    {
        int const frame = RoundFrame(curve.GetKey(i).time * sampleRate);
        // The border frames are excluded because their keys are pushed separately, before and
        // after this loop.
        if (frame > start && frame < end)
            keys.push_back(curve.GetKey(i));
    }
    int const endIndex = curve.FindLastFrame(end, sampleRate);
    keys.push_back(endIndex != -1 && RoundFrame(curve.GetKey(endIndex).time * sampleRate) == end
                       ? curve.GetKey(endIndex)
                       : CalculateInbetweenKey(curve, static_cast<float>(end) / sampleRate));

    // The shift is the start frame's time, not the first key's, so a kept key that lay slightly
    // off its frame stays off by the same amount.
    float const offset = static_cast<float>(start) / sampleRate;
    for (Key& key : keys)
        key.time -= offset;
    // Assign does not sort, so the start, inner, end order in which the list was built matters.
    curve.Assign(keys.data(), keys.data() + keys.size());
}

template<class T>
void AddLoopingFrame(AnimationCurveTpl<T>& curve, int frame, float sampleRate)
{
    if (curve.GetKeyCount() < 2)
        return;
    KeyframeTpl<T> const first = curve.GetKey(0);
    // If a key already has this time nothing is inserted, yet both end keys are still smoothed
    // below.
    curve.AddKey(KeyframeTpl<T>(static_cast<float>(frame) / sampleRate, first.value, first.outSlope, first.outSlope));
    RecalculateSplineSlopeLoop(curve, 0, 0.0f);
    RecalculateSplineSlopeLoop(curve, curve.GetKeyCount() - 1, 0.0f);
}

// A quaternion and its negation are the same rotation, but blending components between opposite
// signs takes the long way round. Each key is therefore flipped when its dot product with the
// previous one is negative. Starting from the last key also lines up the first key with the end.
void EnsureQuaternionContinuity(AnimationCurveTpl<Quaternionf>& curve)
{
    int const n = curve.GetKeyCount();
    if (n < 2)
        return;
    Quaternionf previous = curve.GetKey(n - 1).value;
    for (int i = 0; i < n; ++i)
    {
        Quaternionf& value = curve.GetKey(i).value;
        if (Dot(previous, value) < 0.0f)
            value = -value;
        // Holds the key after any flip, so signs carry along: w values 1, -0.9, 0.8 with x, y, z
        // zero become 1, 0.9, 0.8.
        previous = value;
    }
    // A separate pass, because slopes read both neighbours and need all signs settled.
    for (int i = 0; i < n; ++i)
        RecalculateSplineSlope(curve, i, 0.0f);
    curve.InvalidateCache();
}

// Changes the last key alone. The flip comes first because the slope is derived from the flipped
// value.
void EnsureQuaternionContinuityLoopFrame(AnimationCurveTpl<Quaternionf>& curve)
{
    int const n = curve.GetKeyCount();
    if (n < 2)
        return;
    if (Dot(curve.GetKey(n - 2).value, curve.GetKey(n - 1).value) < 0.0f)
        curve.GetKey(n - 1).value = -curve.GetKey(n - 1).value;
    RecalculateSplineSlopeLoop(curve, n - 1, 0.0f);
    curve.InvalidateCache();
}

// Works in two passes: first target gains keys at the component's times, then component c is
// overwritten in all target keys. The other components keep their shape because added keys lie on
// the existing segments. An empty component curve leaves target as it was.
template<class T>
void CombineCurve(AnimationCurveTpl<float> const& component, int c, AnimationCurveTpl<T>& target)
{
    int const count = component.GetKeyCount();
    if (count == 0)
        return;
    float const kNear = 0.002f;
    if (target.GetKeyCount() == 0)
    {
        // One key per component key; the other components zero
        for (int i = 0; i < count; ++i)
        {
            KeyframeTpl<float> const& source = component.GetKey(i);
            KeyframeTpl<T> key;
            key.time = source.time;
            Component(key.value, c) = source.value;
            Component(key.inSlope, c) = source.inSlope;
            Component(key.outSlope, c) = source.outSlope;
            target.AddKey(key);
        }
        return;
    }

    // Add the component's key times the target lacks
    typename AnimationCurveTpl<T>::Cache cache;
    for (int i = 0; i < count; ++i)
    {
        float const t = component.GetKey(i).time;
        if (target.GetKeyCount() == 1)
        {
            // One key has no segment to cut, so its constant value is repeated at the new time.
            KeyframeTpl<T> moved = target.GetKey(0);
            moved.time = t;
            target.AddKey(moved);
            continue;
        }
        int const segment = target.FindIndex(cache, t);
        // A target key closer than 0.002 serves for this time, which avoids very short segments.
        if (std::fabs(t - target.GetKey(segment).time) < kNear || std::fabs(t - target.GetKey(segment + 1).time) < kNear)
            continue;
        KeyframeTpl<T> const key = CalculateInbetweenKey(target.GetKey(segment), target.GetKey(segment + 1), t);
        target.AddKey(key);
        // The insertion shifts key indices, so the segment remembered in the cache no longer fits.
        cache = typename AnimationCurveTpl<T>::Cache();
    }

    // Write the component into every target key
    typename AnimationCurveTpl<float>::Cache componentCache;
    for (int i = 0; i < target.GetKeyCount(); ++i)
    {
        KeyframeTpl<T>& key = target.GetKey(i);
        KeyframeTpl<float> source;
        if (count == 1)
            source = component.GetKey(0);
        else
        {
            int const segment = component.FindIndex(componentCache, key.time);
            KeyframeTpl<float> const& lhs = component.GetKey(segment);
            KeyframeTpl<float> const& rhs = component.GetKey(segment + 1);
            // Copying a nearby source key preserves separate in and out slopes, which an
            // in-between key would merge into one.
            if (std::fabs(key.time - lhs.time) < kNear)
                source = lhs;
            else if (std::fabs(key.time - rhs.time) < kNear)
                source = rhs;
            else
                source = CalculateInbetweenKey(lhs, rhs, key.time);
        }
        Component(key.value, c) = source.value;
        Component(key.inSlope, c) = source.inSlope;
        Component(key.outSlope, c) = source.outSlope;
    }
    target.InvalidateCache();
}

// The header only declares these templates, so using one with another value type fails to link
// until it is instantiated here.
template KeyframeTpl<float> CalculateInbetweenKey(KeyframeTpl<float> const&, KeyframeTpl<float> const&, float);
template KeyframeTpl<Vector3f> CalculateInbetweenKey(KeyframeTpl<Vector3f> const&, KeyframeTpl<Vector3f> const&, float);
template KeyframeTpl<Quaternionf> CalculateInbetweenKey(KeyframeTpl<Quaternionf> const&, KeyframeTpl<Quaternionf> const&, float);
template KeyframeTpl<float> CalculateInbetweenKey(AnimationCurveTpl<float> const&, float);
template KeyframeTpl<Vector3f> CalculateInbetweenKey(AnimationCurveTpl<Vector3f> const&, float);
template KeyframeTpl<Quaternionf> CalculateInbetweenKey(AnimationCurveTpl<Quaternionf> const&, float);
template void RecalculateSplineSlope(AnimationCurveTpl<float>&, int, float);
template void RecalculateSplineSlope(AnimationCurveTpl<Vector3f>&, int, float);
template void RecalculateSplineSlope(AnimationCurveTpl<Quaternionf>&, int, float);
template void RecalculateSplineSlopeLoop(AnimationCurveTpl<float>&, int, float);
template void RecalculateSplineSlopeLoop(AnimationCurveTpl<Vector3f>&, int, float);
template void RecalculateSplineSlopeLoop(AnimationCurveTpl<Quaternionf>&, int, float);
template void ClipAnimationCurve(AnimationCurveTpl<float>&, int, int, float);
template void ClipAnimationCurve(AnimationCurveTpl<Vector3f>&, int, int, float);
template void ClipAnimationCurve(AnimationCurveTpl<Quaternionf>&, int, int, float);
template void AddLoopingFrame(AnimationCurveTpl<float>&, int, float);
template void AddLoopingFrame(AnimationCurveTpl<Vector3f>&, int, float);
template void AddLoopingFrame(AnimationCurveTpl<Quaternionf>&, int, float);
template void CombineCurve(AnimationCurveTpl<float> const&, int, AnimationCurveTpl<Vector3f>&);
template void CombineCurve(AnimationCurveTpl<float> const&, int, AnimationCurveTpl<Quaternionf>&);
