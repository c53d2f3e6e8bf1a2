// The player loop's cost per pass (empty world, and 1,000 game objects with one native behaviour
// each), heap allocations per steady-state pass counted by a malloc hook, the pass that writes a changed
// preference, and level loads of scenes built with kdata.

#include "bench/BenchSupport.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/Player/PlayerLoop.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "tools/kdata/Kdata.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace bench
{
// A native behaviour whose update touches its memory (under the AudioSource class ID).
class AudioSource : public Behaviour
{
public:
    REGISTER_DERIVED_CLASS(AudioSource, Behaviour)
    explicit AudioSource(ObjectCreationMode mode) : Behaviour(mode) {}
    void Update() override
    {
        counter++;
        benchmark::ClobberMemory();
    }
    int counter = 0;
};
IMPLEMENT_CLASS(AudioSource)
} // namespace bench

namespace
{
double gClock = 0.0;
double VirtualClock()
{
    return gClock;
}

void StartUp()
{
    static bool const registered = (bench::AudioSource::RegisterClassCallbacks(), true);
    (void)registered;
    StartEngineOnce();
    TimeManager::SetRealtimeFunction(&VirtualClock);
}

// The managers a pass reads, made fresh.
void MakeManagers()
{
    static int const slots[] = {ManagerContext::kTimeManager,      ManagerContext::kInputManager,
                                ManagerContext::kDelayedCallManager, ManagerContext::kBehaviourManager,
                                ManagerContext::kFixedBehaviourManager, ManagerContext::kLateBehaviourManager,
                                ManagerContext::kUpdateManager};
    ManagerContext& context = GetManagerContext();
    for (int slot : slots)
        context.m_Managers[slot] = CreateManager(context.m_ManagerClassIDs[slot]);
}

void BM_PlayerLoopPass(benchmark::State& state)
{
    StartUp();
    MakeManagers();
    int const behaviours = static_cast<int>(state.range(0));
    std::vector<Krelo::GameObject*> gameObjects;
    for (int i = 0; i < behaviours; i++)
    {
        Krelo::GameObject* gameObject = static_cast<Krelo::GameObject*>(CreateManager(ClassID(GameObject)));
        gameObject->AddComponent(static_cast<Krelo::Component*>(Object::Produce(ClassID(AudioSource))));
        gameObjects.push_back(gameObject);
    }
    // Warm up: the first passes apply the queued behaviours and settle the clocks.
    for (int i = 0; i < 5; i++)
    {
        gClock += 1.0 / 60.0;
        PlayerLoop(false);
    }
    long allocations = 0;
    for (auto _ : state)
    {
        gClock += 1.0 / 60.0;
        long before = AllocationCount();
        PlayerLoop(false);
        allocations += AllocationCount() - before;
    }
    state.counters["allocs_per_pass"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
    if (behaviours > 0)
        state.counters["ns_per_behaviour"] =
            benchmark::Counter(static_cast<double>(behaviours) * state.iterations(),
                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (Krelo::GameObject* gameObject : gameObjects)
        DestroyObject(gameObject);
    CleanupAllObjects(false);
}
BENCHMARK(BM_PlayerLoopPass)->Arg(0)->Arg(1000);

// The pass in which a changed preference is written (fsync of the file and its folder), on an empty
// world: 0, a stream of changes written once a second on the store's writer thread; 1, a change after
// a quiet pass (a result), written on the writer thread and waited for before the pass draws it, then
// a quiet pass; 2, the same write on the pass's own thread, as a player ending on a damaged data file
// makes it; 3, handed to the writer thread before the pass as a level load or a pause hands it (the pass,
// or a paused tick, waits for it before it draws), then a quiet pass.
void BM_PlayerLoopPassWithStoreWrite(benchmark::State& state)
{
    StartUp();
    MakeManagers();
    char pattern[] = "/tmp/krelo-bench-prefs-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    PlayerPrefs::OpenStore(std::string(pattern) + "/bench.prefs");
    int const mode = static_cast<int>(state.range(0));
    int value = 0;
    for (auto _ : state)
    {
        // A second of real time per pass: every pass with a change is due for a write.
        gClock += 1.0;
        PlayerPrefs::SetInt("best", ++value);
        if (mode == 2)
            PlayerPrefs::Sync();
        if (mode == 3)
            PlayerPrefs::SyncBeforeNextDraw();
        PlayerLoop(false);
        if (mode == 1 || mode == 3)
        {
            // A quiet pass follows, with nothing to write.
            gClock += 1.0 / 60.0;
            PlayerLoop(false);
        }
    }
    PlayerPrefs::Sync();
    PlayerPrefs::OpenStore(std::string(pattern) + "/bench.prefs");
    std::string const command = "rm -rf '" + std::string(pattern) + "'";
    if (system(command.c_str()) != 0)
        state.SkipWithError("could not remove the temporary folder");
}
// Real time: the wait for the disk is the stall a frame would see.
BENCHMARK(BM_PlayerLoopPassWithStoreWrite)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->UseRealTime();

// A scene of count objects (half game objects, half their transforms), loaded and released into
// play; the world is destroyed between loads outside the timing.
void BM_LevelLoad(benchmark::State& state)
{
    StartUp();
    int const count = static_cast<int>(state.range(0));
    char folder[] = "/tmp/krelo-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string path = std::string(folder) + "/scene";
    kdata::Json objects = kdata::Json::array();
    for (int i = 1; i + 1 <= count; i += 2)
    {
        objects.push_back({{"id", i},
                           {"class", "GameObject"},
                           {"fields",
                            {{"m_Name", "Object"},
                             {"m_Component", kdata::Json::array({{{"first", 4}, {"second", {{"id", i + 1}}}}})}}}});
        objects.push_back({{"id", i + 1}, {"class", "Transform"}, {"fields", {{"m_GameObject", {{"id", i}}}}}});
    }
    kdata::WriteBinaryFile(path, kdata::BuildDataFile(kdata::Json{{"objects", objects}}));
    PersistentManager* persistent = new PathNamePersistentManager(0, 2);
    size_t loaded = 0;
    for (auto _ : state)
    {
        std::set<int> ids;
        GameReleaseLoadLevel(path, &ids, false);
        state.PauseTiming();
        loaded = static_cast<size_t>(Object::FindAllDerivedObjects(ClassID(EditorExtension), nullptr));
        DestroyWorld();
        persistent->UnloadStream(path);
        state.ResumeTiming();
    }
    state.counters["objects_loaded"] = static_cast<double>(loaded);
    state.counters["ns_per_object"] = benchmark::Counter(static_cast<double>(count) * state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    CleanupAllObjects(false);
    delete persistent;
    unlink(path.c_str());
    rmdir(folder);
}
BENCHMARK(BM_LevelLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
} // namespace
