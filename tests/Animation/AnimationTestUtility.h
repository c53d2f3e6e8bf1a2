#pragma once

// Shared pieces of the animation tests: straight-line curves, clips that move a transform, a fixture
// that owns what it makes, and a recorder of the clip events the states fire.

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace animation_test
{
inline AnimationCurve Line(float t0, float v0, float t1, float v1)
{
    AnimationCurve curve;
    float const slope = (v1 - v0) / (t1 - t0);
    curve.AddKey(KeyframeTpl<float>(t0, v0, slope, slope));
    curve.AddKey(KeyframeTpl<float>(t1, v1, slope, slope));
    return curve;
}

// One fired event: its function name and the wrapped time of the state when it fired.
struct Fired
{
    std::string name;
    float eventTime;
};

class AnimationFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gRecorder = this;
        SetAnimationEventSender(&Record);
    }
    void TearDown() override
    {
        SetAnimationEventSender(nullptr);
        gRecorder = nullptr;
        for (auto i = m_Objects.rbegin(); i != m_Objects.rend(); ++i)
            if (Object* object = Object::IDToPointer(*i))
                DestroyObject(object);
    }
    AnimationClip& NewClip(char const* name)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
        clip->SetName(name);
        m_Objects.push_back(clip->GetInstanceID());
        return *clip;
    }
    // A clip whose x position runs from x0 at t0 to x1 at t1 on the object at path.
    AnimationClip& MovingClip(char const* name, float t0, float x0, float t1, float x1, char const* path = "")
    {
        AnimationClip& clip = NewClip(name);
        AnimationCurve const curve = Line(t0, x0, t1, x1);
        clip.SetCurve(path, ClassID(Transform), ScriptAssetReference(), "m_LocalPosition.x", &curve);
        return clip;
    }
    Krelo::GameObject& NewGameObject(char const* name, Transform* parent = nullptr)
    {
        Krelo::GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        if (parent != nullptr)
            gameObject->QueryComponent<Transform>()->SetParent(parent);
        else
            m_Objects.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }
    // An animated object with the clips (the first is the default clip), states not yet built.
    Animation& NewAnimation(Krelo::GameObject& gameObject, std::vector<AnimationClip*> const& clips, int wrapMode = 0)
    {
        Animation* animation = static_cast<Animation*>(AddComponent(gameObject, "Animation", nullptr));
        animation->SetPlayAutomatically(false);
        animation->SetWrapMode(wrapMode);
        Animation::Animations list;
        for (AnimationClip* clip : clips)
            list.push_back(clip);
        animation->SetClips(list);
        if (!clips.empty())
            animation->SetClip(clips.front());
        return *animation;
    }
    static float X(Krelo::GameObject& gameObject) { return gameObject.QueryComponent<Transform>()->GetLocalPosition().x; }

    static void Record(AnimationEvent const& event, AnimationState* state, Krelo::Component&)
    {
        gRecorder->m_Fired.push_back(Fired{event.functionName, event.time});
        if (gRecorder->m_OnEvent)
            gRecorder->m_OnEvent(event, *state);
    }
    std::vector<std::string> FiredNames() const
    {
        std::vector<std::string> names;
        for (Fired const& fired : m_Fired)
            names.push_back(fired.name);
        return names;
    }

    std::vector<SInt32> m_Objects;
    std::vector<Fired> m_Fired;
    std::function<void(AnimationEvent const&, AnimationState&)> m_OnEvent;
    static inline AnimationFixture* gRecorder = nullptr;
};

inline AnimationEvent Event(float time, char const* name)
{
    AnimationEvent event;
    event.time = time;
    event.functionName = name;
    return event;
}
} // namespace animation_test
