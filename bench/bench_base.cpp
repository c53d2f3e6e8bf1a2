/*
 * Times the engine's object system: producing objects and finding them by instance ID, testing
 * class derivation, and delivering a message to a handler. Each benchmark first calls StartUp,
 * which starts the engine once with the base classes and BenchBody registered, so that
 * Object::Produce and the message calls know these classes. The objects a benchmark produces are
 * its own to destroy with DestroyObject, so a later benchmark doesn't run among leftovers.
 */
#include "Runtime/BaseClasses/BaseClassRegistration.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/MessageHandler.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
// A component-like class (the Rigidbody ID, under Component) with one handler.
class BenchBody : public EditorExtension
{
public:
    explicit BenchBody(ObjectCreationMode mode) : EditorExtension(mode) {}
    int GetClassID() const override { return ClassID(Rigidbody); }
    // Adding to a member gives the handler an effect that the benchmarks can read back, so its
    // work isn't empty.
    void TransformChanged(int mask) { m_Sum += mask; }
    long long m_Sum = 0;

    static Object* Produce(ObjectCreationMode mode) { return new BenchBody(mode); }
    static void RegisterClass()
    {
        // Rigidbody names Component as its base below, so an entry for that ID must exist first;
        // one already registered is kept. No Component type is used here, hence EditorExtension's
        // size and no produce function.
        if (Object::ClassIDToRTTI(ClassID(Component)) == nullptr)
            Object::RegisterClass(ClassID(Component), ClassID(EditorExtension), "Component", "bench component",
                                  static_cast<int>(sizeof(EditorExtension)), nullptr, false);
        Object::RegisterClass(ClassID(Rigidbody), ClassID(Component), "Rigidbody", typeid(BenchBody*).name(),
                              static_cast<int>(sizeof(BenchBody)), &Produce, false);
    }
    static void InitializeClass()
    {
        // The handler is a template argument, so the callback is bound to TransformChanged at
        // compile time. The int type must agree with the data the senders set.
        Krelo::RegisterMessageHandler(ClassID(Rigidbody), kTransformChanged,
                                      &MessageCallbackWithData<BenchBody, int, &BenchBody::TransformChanged>,
                                      typeid(int).name());
    }
};

void RegisterBenchBody()
{
    RegisterInitializeClassCallback(ClassID(Rigidbody), &BenchBody::RegisterClass, &BenchBody::InitializeClass,
                                    nullptr);
}

void StartUp()
{
    // Google Benchmark may call a benchmark function several times while it settles the iteration
    // count, and a filter may skip some, so each calls StartUp and the flag lets only the first
    // through.
    static bool done = false;
    if (done)
        return;
    done = true;
    StartEngine(EngineStart{{&RegisterBaseClasses, &RegisterBenchBody}, {}});
}

const int kObjectCount = 100000;

void BM_ProduceAndFind100k(benchmark::State& state)
{
    StartUp();
    std::vector<Object*> objects(kObjectCount);
    for (auto _ : state)
    {
        // All objects are made before the first lookup, so each lookup searches the full
        // population.
        for (int i = 0; i < kObjectCount; ++i)
            objects[i] = Object::Produce(ClassID(EditorExtension));
        long long found = 0;
        for (int i = 0; i < kObjectCount; ++i)
            found += Object::IDToPointer(objects[i]->GetInstanceID()) == objects[i];
        benchmark::DoNotOptimize(found);
        // Destruction is left out of the time but must happen in each iteration, or the live
        // objects would grow by 100,000 a pass.
        state.PauseTiming();
        for (Object* object : objects)
            DestroyObject(object);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_ProduceAndFind100k)->Unit(benchmark::kMillisecond);

// Random lookups among 100,000 live objects.
void BM_FindByInstanceID(benchmark::State& state)
{
    StartUp();
    std::vector<Object*> objects(kObjectCount);
    std::vector<int> ids(kObjectCount);
    for (int i = 0; i < kObjectCount; ++i)
    {
        objects[i] = Object::Produce(ClassID(EditorExtension));
        ids[i] = objects[i]->GetInstanceID();
    }
    // Shuffling keeps lookups from following production order; the fixed seed repeats the same
    // order between runs.
    std::shuffle(ids.begin(), ids.end(), std::mt19937(1));
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Object::IDToPointer(ids[next]));
        next = next + 1 == ids.size() ? 0 : next + 1;
    }
    for (Object* object : objects)
        DestroyObject(object);
}
BENCHMARK(BM_FindByInstanceID);

void BM_IsDerivedFrom(benchmark::State& state)
{
    StartUp();
    std::vector<int> classes;
    Object::FindAllDerivedClasses(ClassID(Object), &classes, false);
    size_t derived = 0, base = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Object::IsDerivedFromClassID(classes[derived], classes[base]));
        // The base index runs fastest: with 3 classes the pairs go (0,0), (0,1), (0,2), (1,0) and
        // so on, 9 before repeating.
        if (++base == classes.size())
        {
            base = 0;
            derived = derived + 1 == classes.size() ? 0 : derived + 1;
        }
    }
}
BENCHMARK(BM_IsDerivedFrom);

void BM_SendMessageDirect(benchmark::State& state)
{
    StartUp();
    BenchBody* body = static_cast<BenchBody*>(Object::Produce(ClassID(Rigidbody)));
    MessageData data;
    data.SetData(1);
    for (auto _ : state)
        Krelo::SendMessageDirect(*body, kTransformChanged, data);
    benchmark::DoNotOptimize(body->m_Sum);
    DestroyObject(body);
}
BENCHMARK(BM_SendMessageDirect);

// A game object's dispatch: one bit test per component, the handler call for those that take it.
void BM_SendMessageToComponents(benchmark::State& state)
{
    StartUp();
    std::vector<std::pair<int, Object*>> components;
    for (int i = 0; i < 3; ++i)
    {
        Object* other = Object::Produce(ClassID(EditorExtension));
        components.push_back(std::make_pair(other->GetClassID(), other));
    }
    BenchBody* body = static_cast<BenchBody*>(Object::Produce(ClassID(Rigidbody)));
    // The body goes last and is destroyed with the others through this list, so it needs no
    // separate DestroyObject.
    components.push_back(std::make_pair(body->GetClassID(), static_cast<Object*>(body)));

    MessageHandler const& handler = Krelo::GetMessageHandler();
    int const messageID = kTransformChanged.messageID;
    MessageData data;
    data.SetData(1);
    for (auto _ : state)
    {
        for (size_t i = 0; i < components.size(); ++i)
        {
            if (handler.HasMessageCallback(components[i].first, messageID))
                handler.HandleMessage(components[i].second, components[i].first, messageID, data);
        }
    }
    benchmark::DoNotOptimize(body->m_Sum);
    for (auto& component : components)
        DestroyObject(component.second);
}
BENCHMARK(BM_SendMessageToComponents);
} // namespace
