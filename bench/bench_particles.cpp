// Particle systems at the emitter's limit: 16,250 particles emitted, aged, moved and coloured each frame
// (simulation), and their camera-facing quads written for a draw (drawing), in ns per particle, with
// the heap allocations of a steady-state frame.

#include "bench/BenchSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Times stepping and quad writing on one shared particle fountain that runs on a hand-moved clock.
// Step() adds a sixtieth of a second to gClock, lets the time manager read it and then updates the
// particle systems, so simulated time does not depend on the speed of the machine. GetFountain()
// builds the fountain on first use and keeps it, so a run starts from the particles the previous
// one left. The quad benchmark does not step: it writes the same particles again in each
// iteration.
double gClock = 0.0;
double VirtualClock() { return gClock; }

// A fountain that keeps the emitter full: 16,250 particles live 1 s, 20,000 are born a second.
struct Fountain
{
    Krelo::GameObject* go;
    EllipsoidParticleEmitter* emitter;
    ParticleRenderer* renderer;
    TimeManager* time;

    Fountain()
    {
        StartRenderingOnce();
        // Set before the time manager is produced and updated, so that its readings come from
        // gClock from the start.
        TimeManager::SetRealtimeFunction(&VirtualClock);
        time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        GetManagerContext().m_Managers[ManagerContext::kTimeManager] = time;
        time->ResetTime();
        time->Update();
        go = CreateGameObject("fountain", "Transform", "EllipsoidParticleEmitter", "ParticleAnimator",
                              "ParticleRenderer", nullptr);
        go->Activate();
        emitter = go->QueryComponent<EllipsoidParticleEmitter>();
        renderer = go->QueryComponent<ParticleRenderer>();
        // At 60 steps a second this asks for about 333 births a step. With 1 s of life that would
        // make 20,000 live particles, more than the limit, which is reached after about 49 of the
        // 120 filling steps.
        emitter->m_MinEmission = emitter->m_MaxEmission = 20000;
        emitter->m_MinEnergy = emitter->m_MaxEnergy = 1;
        emitter->m_LocalVelocity = Vector3f(0, 5, 0);
        emitter->m_RndVelocity = Vector3f(1, 1, 1);
        ParticleAnimator* animator = go->QueryComponent<ParticleAnimator>();
        animator->m_Force = Vector3f(0, -9.8f, 0);
        animator->m_Damping = 0.9f;
        animator->m_SizeGrow = 0.5f;
        // Fill it.
        for (int i = 0; i < 120; ++i)
            Step();
    }
    void Step()
    {
        // The clock has to move before the time manager's update, or that update would read the
        // same time as the step before.
        gClock += 1.0 / 60.0;
        time->Update();
        ParticleEmitter::UpdateAllParticleSystems();
    }
};

Fountain& GetFountain()
{
    static Fountain fountain;
    return fountain;
}

void BM_ParticleSimulation(benchmark::State& state)
{
    Fountain& f = GetFountain();
    f.Step();
    const long allocations = AllocationCount();
    for (auto _ : state)
        f.Step();
    state.counters["particles"] = f.emitter->GetParticleCount();
    // An inverted rate is elapsed time over particles times iterations: 16,250 particles at 325 µs
    // a frame give 2e-8, which is 20 ns.
    state.counters["seconds_per_particle"] = benchmark::Counter(double(f.emitter->GetParticleCount()) * state.iterations(),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_frame"] = double(AllocationCount() - allocations) / double(state.iterations());
}
BENCHMARK(BM_ParticleSimulation)->Unit(benchmark::kMicrosecond);

void BM_ParticleQuads(benchmark::State& state)
{
    Fountain& f = GetFountain();
    // The fountain is shared, so the mode an earlier run left has to be overwritten.
    f.renderer->m_StretchParticles = int(state.range(0));
    ParticleView view;
    view.particleToCamera.SetIdentity();
    view.particleToCamera.SetPosition(Vector3f(0, -2, -20));
    view.cameraVelocity = Vector3f::zero;
    view.cameraForward = Vector3f(0, 0, 1);
    view.sizeLimit = -0.25f;
    // Four corners for each particle at the full count, allocated ahead of the baseline below.
    std::vector<ParticleVertex> vertices(4 * kMaxParticleCount);
    f.renderer->WriteQuads(view, *f.emitter, vertices.data());
    const long allocations = AllocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.renderer->WriteQuads(view, *f.emitter, vertices.data()));
    state.counters["particles"] = f.emitter->GetParticleCount();
    state.counters["seconds_per_particle"] = benchmark::Counter(double(f.emitter->GetParticleCount()) * state.iterations(),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_frame"] = double(AllocationCount() - allocations) / double(state.iterations());
}
// Facing, stretched ahead, sorted (already sorted after the first call) and upright quads.
BENCHMARK(BM_ParticleQuads)->Arg(kModeFacing)->Arg(kModeStretchAhead)->Arg(kModeSortedFacing)->Arg(kModeUpright)
    ->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
