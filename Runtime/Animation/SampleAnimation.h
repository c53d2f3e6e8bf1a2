#pragma once

// Sampling one clip at one time onto a game object's hierarchy without animation states: each transform
// curve writes its transform's local value, each float curve its float or bool field.

#include <utility>

class AnimationClip;
namespace Krelo
{
class GameObject;
}

// Maps t into (start, end) by a public wrap mode: 2 loops, 4 ping-pongs, 1 and 8 clamp; other modes
// leave t as it is, as does an empty or unbounded range. A range of zero length maps to its start.
float WrapTime(float t, std::pair<float, float> const& range, int wrapMode);

void SampleAnimation(Krelo::GameObject& gameObject, AnimationClip& clip, float time, int wrapMode);
