#pragma once

// Free functions that edit keyframed curves: smooth tangents (plain and looping), in-between keys,
// cutting a curve to a frame range, a looping frame, rotation keys kept on the short path, moving a
// key, adding a key with smoothed tangents, and merging a per-component float curve into a vector or
// rotation curve. Every function that changes keys leaves the curve's cache invalid.

#include "Runtime/Animation/AnimationCurve.h"

// delta / dt, or zero when |dt| is at most 0.00001.
float SafeDeltaDivide(float delta, float dt);
Vector3f SafeDeltaDivide(Vector3f const& delta, float dt);
Quaternionf SafeDeltaDivide(Quaternionf const& delta, float dt);

// d/dt of the Hermite segment.
template<class T>
inline T HermiteInterpolateDerived(float t, T const& p0, T const& m0, T const& m1, T const& p1)
{
    float const t2 = t * t;
    return (6.0f * t2 - 6.0f * t) * p0 + (3.0f * t2 - 4.0f * t + 1.0f) * m0 + (3.0f * t2 - 2.0f * t) * m1 + (-6.0f * t2 + 6.0f * t) * p1;
}

// A key at time on the segment between lhs and rhs (outside it: a copy of the nearer key, slopes zero).
template<class T>
KeyframeTpl<T> CalculateInbetweenKey(KeyframeTpl<T> const& lhs, KeyframeTpl<T> const& rhs, float time);
// A key at time inside the curve's key range.
template<class T>
KeyframeTpl<T> CalculateInbetweenKey(AnimationCurveTpl<T> const& curve, float time);

// Both slopes of key k from its neighbours' secants: bias 0 averages, 1 takes the incoming, -1 the outgoing.
template<class T> void RecalculateSplineSlope(AnimationCurveTpl<T>& curve, int key, float bias);
// The same with neighbours wrapping round the ends.
template<class T> void RecalculateSplineSlopeLoop(AnimationCurveTpl<T>& curve, int key, float bias);

// Adds {time, value} and smooths it and its neighbours; its index, or -1 when a key has that time.
int AddKeySmoothTangents(AnimationCurveTpl<float>& curve, float time, float value);
// Replaces key index by key (keeping the old time when the new one lands on another key); the new index or -1.
int MoveCurveKey(AnimationCurveTpl<float>& curve, int index, KeyframeTpl<float> key);

// Cuts the curve to frames [start, end] at the rate and shifts it to begin at 0.
template<class T> void ClipAnimationCurve(AnimationCurveTpl<T>& curve, int start, int end, float sampleRate);
// Adds a key at frame / rate with the first key's value and smooths both ends as a loop.
template<class T> void AddLoopingFrame(AnimationCurveTpl<T>& curve, int frame, float sampleRate);

void EnsureQuaternionContinuity(AnimationCurveTpl<Quaternionf>& curve);
void EnsureQuaternionContinuityLoopFrame(AnimationCurveTpl<Quaternionf>& curve);

// Writes component (0 x, 1 y, 2 z, 3 w) of target from a float curve.
template<class T> void CombineCurve(AnimationCurveTpl<float> const& component, int index, AnimationCurveTpl<T>& target);
