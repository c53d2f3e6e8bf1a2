// Input processing per frame with 16 moving touches and the 17 default axes (ns and heap allocations
// per frame), the shell's touch events after many touches that never ended (ns per event), and the
// collection of unreferenced assets over a scene of game objects showing shared meshes (time per
// object).

#include "app-shell/ShellDelegate.h"
#include "bench/BenchSupport.h"
#include "PlatformDependent/iPhonePlayer/Input/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/AssetCollector.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
void BM_InputFrame(benchmark::State& state)
{
    StartEngineOnce();
    ManagerContext& context = GetManagerContext();
    Object* previous = context.m_Managers[ManagerContext::kInputManager];
    InputManager* input = new InputManager(kObjectCreationDefault);
    input->Reset();
    context.m_Managers[ManagerContext::kInputManager] = input;
    iphone::InputInit();
    // 16 fingers down, then every frame each moves by one point.
    std::vector<KreloTouch> touches(iphone::kMaxTouches);
    for (int i = 0; i < iphone::kMaxTouches; i++)
        touches[static_cast<size_t>(i)] = KreloTouch{100 + i, 0, 10.0f * i, 20.0f, 1, 0.0};
    iphone::OnProcessTouchEvents(touches.data(), iphone::kMaxTouches, touches.data(), iphone::kMaxTouches);
    iphone::InputProcess();
    double time = 0.0;
    long allocations = 0;
    for (auto _ : state)
    {
        time += 1.0 / 60.0;
        for (KreloTouch& touch : touches)
        {
            touch.phase = 1;
            touch.y += 1.0f;
            touch.timestamp = time;
        }
        long before = AllocationCount();
        iphone::OnProcessTouchEvents(touches.data(), iphone::kMaxTouches, touches.data(), iphone::kMaxTouches);
        iphone::InputProcess();
        input->ProcessInput();
        benchmark::DoNotOptimize(input->GetAxis("Horizontal"));
        input->InputEndFrame();
        allocations += AllocationCount() - before;
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
    state.counters["touches"] = iphone::GetTouchCount();
    state.counters["axes"] = static_cast<double>(input->m_Axes.size());
    iphone::InputShutdown();
    context.m_Managers[ManagerContext::kInputManager] = previous;
    DestroyObject(input);
}
BENCHMARK(BM_InputFrame);

// The delegate's touch events after state.range(0) touches began with distinct IDs and never ended
// (an input script's history): in each iteration a held touch moves and one more new touch begins.
// The time per event stays the same however long the history.
void BM_ShellTouchEvents(benchmark::State& state)
{
    StartEngineOnce();
    SubsystemHooks saved = GetSubsystemHooks();
    InstallTouchInput();
    iphone::InputInit();
    ShellDelegate shell;
    long const history = static_cast<long>(state.range(0));
    for (long id = 0; id < history; id++)
        shell.Touch(id, iphone::kTouchBegan, 10.0f, 20.0f, 0.0);
    iphone::InputProcess();
    long next = history;
    double time = 0.0;
    for (auto _ : state)
    {
        time += 1.0 / 60.0;
        shell.Touch(0, iphone::kTouchMoved, 10.0f, 20.0f + static_cast<float>(next % 100), time);
        shell.Touch(next++, iphone::kTouchBegan, 30.0f, 40.0f, time);
    }
    state.counters["ns_per_event"] = benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    iphone::InputProcess();
    state.counters["touches_down"] = iphone::GetTouchCount();
    iphone::InputShutdown();
    GetSubsystemHooks() = saved;
}
BENCHMARK(BM_ShellTouchEvents)->Arg(0)->Arg(1000)->Arg(200000);

// state.range(0) game objects (transform and mesh filter each) sharing state.range(1) meshes of a
// data file; every mesh is shown, so each pass marks everything and deletes nothing.
void BM_CollectUnusedAssets(benchmark::State& state)
{
    StartEngineOnce();
    int const objects = static_cast<int>(state.range(0));
    int const assets = static_cast<int>(state.range(1));
    std::vector<Mesh*> meshes;
    for (int i = 0; i < assets; i++)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        mesh->SetIsPersistent(true);
        meshes.push_back(mesh);
    }
    std::vector<Krelo::GameObject*> gameObjects;
    for (int i = 0; i < objects; i++)
    {
        Krelo::GameObject* go = CreateGameObject("shown", "Transform", "MeshFilter", nullptr);
        go->QueryComponent<MeshFilter>()->SetSharedMesh(meshes[static_cast<size_t>(i % assets)]);
        gameObjects.push_back(go);
    }
    for (auto _ : state)
        PreloadAndGarbageCollectSharedAssets();
    state.counters["ns_per_object"] = benchmark::Counter(static_cast<double>(objects) * state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (Krelo::GameObject* go : gameObjects)
        DestroyObject(go);
    for (Mesh* mesh : meshes)
        DestroyObject(mesh);
}
BENCHMARK(BM_CollectUnusedAssets)->Args({10000, 1000})->Unit(benchmark::kMillisecond);
} // namespace
