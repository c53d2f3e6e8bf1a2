// Engine start-up of the particle tests and their fixture.

#include "tests/Filters/Particles/ParticleTestSupport.h"

#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/RenderHooks.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Effects/EffectsClassRegistration.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/MeshParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <cstdarg>

void CollisionRecorder::InitializeClass()
{
    // Binds the message to the handler for this class, with the game object as its parameter;
    // without the entry a collision message would not reach OnParticleCollision.
    REGISTER_MESSAGE(CollisionRecorder, kParticleCollisionEvent, OnParticleCollision, Krelo::GameObject*);
}

IMPLEMENT_CLASS_INIT_ONLY(CollisionRecorder)

namespace
{
// The time in seconds that the TimeManager reads through VirtualClock. Only SetUp and Frame move
// it, so frame lengths don't depend on how fast the machine runs.
double gClock = 0.0;
double VirtualClock() { return gClock; }

// The test framework runs this once before the first test, so all tests share one started engine
// while each gets its own managers.
class ParticleEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Registering the classes here is what lets the tests create components by name and
        // objects by class ID.
        StartEngine(EngineStart{{&CollisionRecorder::RegisterClassCallbacks, &RegisterEffectsClasses}, {&InstallRenderHooks}});
    }
};

::testing::Environment* const gParticleEnvironment = ::testing::AddGlobalTestEnvironment(new ParticleEnvironment);
} // namespace

// Builds the state each test starts from. The virtual clock must be in place before the time
// manager is reset and stepped, since its frame lengths come from that clock.
void ParticleTest::SetUp()
{
    m_Log.reset(new LogRecorder());
    gClock = 0.0;
    TimeManager::SetRealtimeFunction(&VirtualClock);
    m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
    GetManagerContext().m_Managers[ManagerContext::kTimeManager] = m_Time;
    m_Calls = static_cast<DelayedCallManager*>(Object::Produce(ClassID(DelayedCallManager)));
    GetManagerContext().m_Managers[ManagerContext::kDelayedCallManager] = m_Calls;
    m_Time->ResetTime();
    // The first frame after a reset has no length and the second a fixed step: the clock starts with
    // one 1/60 s frame behind it.
    for (int i = 0; i < 4; ++i)
    {
        // The clock moves before each Update, so every update sees a step of 1/60 s.
        gClock += 1.0 / 60.0;
        m_Time->Update();
    }
    ReseedGenerators();
}

// Takes things down in reverse: the test's objects go first, while both managers still exist, and
// the log goes last.
void ParticleTest::TearDown()
{
    // Objects a test destroyed are gone from the registry.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        DestroyObject(Object::IDToPointer(*it));
    Renderer::UpdateAllRenderers();
    // The slot is cleared before the manager is destroyed, so the context doesn't hold a pointer
    // to a dead object.
    GetManagerContext().m_Managers[ManagerContext::kDelayedCallManager] = nullptr;
    DestroyObject(m_Calls);
    GetManagerContext().m_Managers[ManagerContext::kTimeManager] = nullptr;
    DestroyObject(m_Time);
    TimeManager::SetRealtimeFunction(nullptr);
    m_Log.reset();
}

// The generators are static and outlive a test; without this, the values drawn would depend on
// which tests ran before.
void ParticleTest::ReseedGenerators()
{
    ParticleEmitter::GetEmissionRand().SetSeed(1);
    EllipsoidParticleEmitter::GetRand().SetSeed(1);
    MeshParticleEmitter::GetRand().SetSeed(1);
    ParticleAnimator::GetRand().SetSeed(1);
}

Krelo::GameObject* ParticleTest::Make(std::vector<char const*> const& components)
{
    Krelo::GameObject* go = CreateGameObject("particles", "Transform", nullptr);
    for (char const* name : components)
    {
        std::string error;
        EXPECT_NE(AddComponent(*go, name, &error), nullptr) << name << ": " << error;
    }
    // Activation waits until all components are attached, so they become active together.
    go->Activate();
    // The ID is kept and not the pointer, because a test may destroy the object itself before
    // TearDown looks it up.
    m_Objects.push_back(go->GetInstanceID());
    return go;
}

void ParticleTest::Frame()
{
    // The order matters: the time manager must take in the new time before the emitters read the
    // frame length, and delayed calls run after the particles have been updated.
    gClock += 1.0 / 60.0;
    m_Time->Update();
    ParticleEmitter::UpdateAllParticleSystems();
    m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
}

// Returns the errors logged since SetUp, in order and without clearing them, so a test with
// several steps has to compare counts.
std::vector<std::string> ParticleTest::Errors()
{
    std::vector<std::string> errors;
    for (const LoggedMessage& m : m_Log->Messages())
        if (m.mode & kModeError)
            errors.push_back(m.message);
    return errors;
}

Particle MakeParticle(const Vector3f& velocity, float size, float seconds, ColorRGBA32 color)
{
    // The life is converted without the extra tick that emission adds: 1 s is exactly 1024.
    Particle p = {velocity, size, SecondsToTicks(seconds), color};
    return p;
}
