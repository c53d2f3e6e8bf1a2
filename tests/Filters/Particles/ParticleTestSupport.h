#pragma once

// The particle tests' fixture: the engine's classes, a time manager on a virtual clock that advances
// 1/60 s a frame, the log, and game objects carrying particle components.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Particles/ParticleStruct.h"
#include "tests/Utilities/LogCapture.h"

#include <functional>

class DelayedCallManager;

// A test-only component class (ID 1002): records the game objects its particle collision messages name.
enum { ClassID_CollisionRecorder = 1002 };
class CollisionRecorder : public Krelo::Component
{
public:
    REGISTER_DERIVED_CLASS(CollisionRecorder, Krelo::Component)
    explicit CollisionRecorder(ObjectCreationMode mode) : Component(mode) {}
    static void InitializeClass();
    void OnParticleCollision(Krelo::GameObject* other)
    {
        others.push_back(other);
        if (whenHit)
            whenHit(*this);
    }
    std::vector<Krelo::GameObject*> others;
    std::function<void(CollisionRecorder&)> whenHit;
};
class TimeManager;

class ParticleTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An active game object with a transform and the named components.
    Krelo::GameObject* Make(std::vector<char const*> const& components);
    template <class T> T* Get(Krelo::GameObject* go) { return go->QueryComponent<T>(); }
    // Advances the clock by 1/60 s, runs the particle systems once, then the frame's delayed calls.
    void Frame();
    std::vector<std::string> Errors();
    // Every particle generator back to its start (seed 1).
    static void ReseedGenerators();

    std::unique_ptr<LogRecorder> m_Log;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    std::vector<SInt32> m_Objects; // instance IDs, destroyed at the end when still there
};

// A stored particle with the given life in seconds.
Particle MakeParticle(const Vector3f& velocity, float size, float seconds, ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255));
