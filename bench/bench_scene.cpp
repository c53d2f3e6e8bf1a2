/*
 * Times three engine operations with Google Benchmark: finding a component by class ID, updating
 * 10,000 behaviours, and reading a world position at the bottom of a transform chain. Each
 * benchmark calls StartUp before it produces an object, because Object::Produce works from class
 * IDs and the classes are registered there. The scene is then built outside the timed loop, and
 * the loop holds just the operation under test. Objects are destroyed after the loop, so teardown
 * isn't timed either.
 */
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Misc/MiscClassRegistration.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace bench
{
// A behaviour whose update does nothing (under the AudioSource class ID).
class AudioSource : public Behaviour
{
public:
    REGISTER_DERIVED_CLASS(AudioSource, Behaviour)
    explicit AudioSource(ObjectCreationMode mode) : Behaviour(mode) {}
    // ClobberMemory is a compiler barrier that emits no work of its own, so the time measured is
    // the manager's walk and the virtual call.
    virtual void Update() override { benchmark::ClobberMemory(); }
};
IMPLEMENT_CLASS(AudioSource)
} // namespace bench

namespace
{
void StartUp()
{
    // Google Benchmark may enter a benchmark function several times while it settles the iteration
    // count, and all three benchmarks come here; the flag lets the engine start once per process.
    static bool done = false;
    if (done)
        return;
    done = true;
    StartEngine(EngineStart{{&RegisterMiscClasses, &bench::AudioSource::RegisterClassCallbacks}, {}});
}

Krelo::GameObject* NewGameObject()
{
    Krelo::GameObject* gameObject = static_cast<Krelo::GameObject*>(Object::Produce(ClassID(GameObject)));
    gameObject->Reset();
    return gameObject;
}

Transform* NewTransform(Transform* parent)
{
    Krelo::GameObject* gameObject = NewGameObject();
    Transform* transform = static_cast<Transform*>(Object::Produce(ClassID(Transform)));
    transform->Reset();
    gameObject->AddComponent(transform);
    if (parent != nullptr)
        transform->SetParent(parent, 0);
    // The offset and the turn of 0.1 radians about y are non-trivial at every level, so the leaf's
    // world position depends on the rotations above it as well as on the sum of offsets.
    transform->SetLocalPosition(Vector3f(1, 0.5f, 0));
    transform->SetLocalRotationSafe(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.1f));
    return transform;
}

// Seven bare components, then the transform: the query walks all eight entries.
void BM_QueryComponentOf8(benchmark::State& state)
{
    StartUp();
    Krelo::GameObject* gameObject = NewGameObject();
    for (int i = 0; i < 7; ++i)
        gameObject->AddComponent(static_cast<Krelo::Component*>(Object::Produce(ClassID(Component))));
    gameObject->AddComponent(static_cast<Krelo::Component*>(Object::Produce(ClassID(Transform))));
    int classID = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(gameObject->QueryComponentImplementation(classID));
    DestroyObject(gameObject);
}
BENCHMARK(BM_QueryComponentOf8)->Arg(ClassID(Transform))->Arg(ClassID(Behaviour))->Arg(ClassID(Component));

void BM_BehaviourManagerUpdate10k(benchmark::State& state)
{
    StartUp();
    BehaviourManager* manager = static_cast<BehaviourManager*>(Object::Produce(ClassID(BehaviourManager)));
    // The manager is in its context slot before the first behaviour is added, so a look-up through
    // the context during AddComponent finds this one.
    GetManagerContext().m_Managers[ManagerContext::kBehaviourManager] = manager;
    std::vector<Krelo::GameObject*> gameObjects;
    for (int i = 0; i < 10000; ++i)
    {
        Krelo::GameObject* gameObject = NewGameObject();
        gameObject->AddComponent(static_cast<Krelo::Component*>(Object::Produce(ClassID(AudioSource))));
        gameObjects.push_back(gameObject);
    }
    // One untimed update first, so that work done just on the first pass stays out of the figures.
    manager->Update();
    for (auto _ : state)
        manager->Update();
    state.SetItemsProcessed(state.iterations() * 10000);
    for (Krelo::GameObject* gameObject : gameObjects)
        DestroyObject(gameObject);
    DestroyObject(manager);
}
BENCHMARK(BM_BehaviourManagerUpdate10k);

// The world position of the leaf of a 10-deep chain; with a change, the root moves first (which also
// sends the change mask down the chain).
void BM_WorldPosition10Deep(benchmark::State& state)
{
    StartUp();
    bool change = state.range(0) != 0;
    std::vector<Transform*> chain;
    // The parent is the element pushed last, so the first transform is a root and the other nine
    // hang one below another.
    for (int i = 0; i < 10; ++i)
        chain.push_back(NewTransform(chain.empty() ? nullptr : chain.back()));
    // Declared outside the loop so that the root gets a new position per iteration: 0.001, 0.002
    // and so on.
    float x = 0;
    for (auto _ : state)
    {
        if (change)
            chain.front()->SetLocalPosition(Vector3f(x += 0.001f, 0, 0));
        benchmark::DoNotOptimize(chain.back()->GetPosition());
    }
    DestroyObject(chain.front()->GetGameObjectPtr());
}
BENCHMARK(BM_WorldPosition10Deep)->Arg(0)->Arg(1);
} // namespace
