// The script host's per-frame dispatch: 10,000 behaviours with an empty Update through the behaviour
// manager against a bare invoke of the same methods, and the native heap allocations of one frame;
// reading behaviour records with eight script fields, streamed and tolerantly; 1,000 coroutines that
// yield every frame; 1,000,000 Vector3 additions with scalings and Quaternion * Vector3 products in
// managed code against the same in native code.

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Export/Bindings/ScriptBindings.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptHost.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/MemoryCacherRead.h"
#include "Runtime/Utilities/File.h"
#include "tools/kdata/Kdata.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{
// Calls of operator new in the whole process, from any thread. It is constant-initialised, so it
// is ready for allocations made by other static initialisers.
std::atomic<long> gAllocations{0};
} // namespace

// Kept out of line: inlined, the compiler pairs malloc and free with the operators and warns.
__attribute__((noinline)) void* operator new(std::size_t size)
{
    // Relaxed is enough: only the total matters and no other data is ordered by it. Array new is
    // counted too, since its default form calls this one; direct malloc calls are not.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for a failure here, so a request of 0 bytes
    // asks for 1.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace
{
int const kBehaviours = 10000;

// The arrays run in parallel: methods[i] is the Update method of behaviours[i], looked up once so
// that the bare invoke times no lookup.
struct Scene
{
    std::vector<MonoBehaviour*> behaviours;
    std::vector<MonoMethod*> methods;
};

// Starts the engine and the managed runtime on the first call and returns the same scene
// afterwards. The steps depend on each other: classes are registered before Object::Produce makes
// any, the runtime and the managers exist before the assembly is set up, and the script is ready
// before behaviours are added. The Scene is held by pointer and never deleted, so its arrays are
// not torn down at exit.
Scene& GetScene()
{
    static Scene* scene = [] {
        // Engine start-up without graphics, the runtime, the managers and the assemblies
        kdata::LinkScriptClasses();
        StartEngine(EngineStart{{&kdata::RegisterWrittenClasses}, {&InstallScriptBindings, &InstallMonoScriptHost}});
        File::SetCurrentDirectory(KRELO_MONO_BENCH_DATA);
        char const* arguments[] = {""};
        if (!InitializeMonoFromMain(KRELO_MONO_BENCH_DATA, KRELO_MONO_BENCH_DATA, 0, arguments))
            std::abort();
        int const slots[][2] = {{ManagerContext::kTimeManager, ClassID(TimeManager)},
                                {ManagerContext::kDelayedCallManager, ClassID(DelayedCallManager)},
                                {ManagerContext::kBehaviourManager, ClassID(BehaviourManager)},
                                {ManagerContext::kMonoManager, ClassID(MonoManager)}};
        // Each pair is a slot of the manager context and the class to produce for it. Getters such
        // as GetMonoManager() are used right after, so the slots are filled first.
        for (auto const& slot : slots)
            GetManagerContext().m_Managers[slot[0]] = Object::Produce(slot[1]);
        GetMonoManager()->SetAssemblyName(2, "BenchScripts.dll", "BenchScripts.dll");
        GetMonoManager()->AwakeFromLoad(kDidLoadFromDisk);

        // The behaviours, started
        MonoScript* script = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript)));
        script->Init("", "EmptyUpdate", "BenchScripts.dll", false);
        script->AwakeFromLoad(kDefaultAwakeFromLoad);
        Scene* made = new Scene;
        for (int i = 0; i < kBehaviours; i++)
        {
            Krelo::GameObject* gameObject = CreateGameObject("Bench", "Transform", nullptr);
            std::string error;
            MonoBehaviour* behaviour =
                static_cast<MonoBehaviour*>(AddComponent(*gameObject, ClassID(MonoBehaviour), script, &error));
            made->behaviours.push_back(behaviour);
            made->methods.push_back(behaviour->GetMethod(MonoScript::kUpdate));
        }
        // Runs the delayed calls queued so far, then one full Update, so that first-time costs,
        // such as Mono compiling the method on its first call, fall outside the timed loops.
        GetDelayedCallManager()->Update(DelayedCallManager::kRunDynamicFrameRate);
        GetBehaviourManager()->Update();
        return made;
    }();
    return *scene;
}

// One frame's Update of every behaviour through the engine's dispatch.
void BM_EngineDispatchUpdate(benchmark::State& state)
{
    GetScene();
    long allocations = 0;
    for (auto _ : state)
    {
        long const before = gAllocations.load();
        GetBehaviourManager()->Update();
        allocations += gAllocations.load() - before;
    }
    state.SetItemsProcessed(state.iterations() * kBehaviours);
    // The inverted rate is the time of one update in seconds: 5 frames of 10,000 updates in 0.005
    // s give 1e-7, that is 100 ns.
    state.counters["ns_per_update"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBehaviours, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["native_allocations_per_frame"] = static_cast<double>(allocations) / state.iterations();
}
BENCHMARK(BM_EngineDispatchUpdate)->Unit(benchmark::kMicrosecond);

// The same methods invoked directly on the same instances.
void BM_BareInvokeUpdate(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        for (int i = 0; i < kBehaviours; i++)
        {
            MonoObject* exception = nullptr;
            // No argument array, since Update takes no parameters. The gap between this time and
            // that of BM_EngineDispatchUpdate is what the engine's dispatch adds per behaviour.
            mono_runtime_invoke(scene.methods[i], scene.behaviours[i]->GetInstance(), nullptr, &exception);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBehaviours);
    state.counters["ns_per_update"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBehaviours, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareInvokeUpdate)->Unit(benchmark::kMicrosecond);

// GetScene comes first because the script needs the running runtime and the assembly. Each call
// produces a new script object, so callers keep theirs in a static.
MonoScript* BenchScript(char const* className)
{
    GetScene();
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript)));
    script->Init("", className, "BenchScripts.dll", false);
    script->AwakeFromLoad(kDefaultAwakeFromLoad);
    return script;
}

int const kRecords = 10000;

// 10,000 behaviour records of eight fields read into a behaviour of the script (state.range(0): 0
// streamed, 1 tolerant against the record's type tree).
void BM_ReadScriptFields(benchmark::State& state)
{
    // Static because the library runs this function several times, for each argument and while it
    // settles the iteration count.
    static MonoScript* script = BenchScript("EightFields");
    MonoBehaviour* source = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    source->SetScript(script, nullptr);
    TypeTree tree;
    // The tree and the bytes come from the same object, and the target has the same script, so the
    // tolerant reader meets a matching layout: it is timed on its checks, not on conversions.
    GenerateTypeTree(*source, &tree);
    std::vector<UInt8> bytes;
    WriteObjectToVector(*source, &bytes);
    // One target takes all the records, each read overwriting the last, so object creation isn't
    // timed.
    MonoBehaviour* target = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    target->SetScript(script, nullptr);
    bool const tolerant = state.range(0) == 1;
    int const size = static_cast<int>(bytes.size());
    for (auto _ : state)
    {
        for (int i = 0; i < kRecords; i++)
        {
            MemoryCacherRead cache(bytes.data(), size);
            if (tolerant)
            {
                SafeBinaryRead reader;
                reader.Init(tree, 0, size, nullptr, 0);
                reader.GetCachedReader().InitRead(cache, 0, size);
                target->VirtualRedirectTransfer(reader);
                reader.GetCachedReader().End();
            }
            else
            {
                StreamedBinaryRead<false> reader;
                reader.Init(0);
                reader.GetCachedReader().InitRead(cache, 0, size);
                target->VirtualRedirectTransfer(reader);
                reader.GetCachedReader().End();
            }
        }
    }
    state.counters["ns_per_behaviour"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kRecords, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    DestroyObject(source);
    DestroyObject(target);
}
BENCHMARK(BM_ReadScriptFields)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int const kCoroutines = 1000;

// One frame of 1,000 coroutines resuming after `yield return null`.
void BM_CoroutineYieldEveryFrame(benchmark::State& state)
{
    static MonoScript* script = BenchScript("YieldEveryFrame");
    // The initialiser runs once, however often the library calls this function. Otherwise each run
    // would add another 1,000 coroutines, while the counters still divide by kCoroutines.
    static bool started = [] {
        for (int i = 0; i < kCoroutines; i++)
        {
            Krelo::GameObject* gameObject = CreateGameObject("Yield", "Transform", nullptr);
            std::string error;
            AddComponent(*gameObject, ClassID(MonoBehaviour), script, &error);
        }
        GetTimeManager()->SetCaptureFramerate(60);
        return true;
    }();
    (void)started;
    // Start runs (the first step), then one frame settles the continuations
    for (int i = 0; i < 2; i++)
    {
        GetTimeManager()->Update();
        GetDelayedCallManager()->Update(DelayedCallManager::kRunDynamicFrameRate);
    }
    long allocations = 0;
    for (auto _ : state)
    {
        GetTimeManager()->Update();
        // Taken after the time update, which is timed with the rest but whose allocations aren't
        // counted.
        long const before = gAllocations.load();
        GetDelayedCallManager()->Update(DelayedCallManager::kRunDynamicFrameRate);
        allocations += gAllocations.load() - before;
    }
    state.counters["ns_per_resume"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCoroutines, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["native_allocations_per_frame"] = static_cast<double>(allocations) / state.iterations();
}
BENCHMARK(BM_CoroutineYieldEveryFrame)->Unit(benchmark::kMicrosecond);

int const kVectorOperations = 1000000;

// Shared by the managed and the native loops, so both are divided by the same 1,000,000 operations
// per iteration; the inverted rate is in seconds per operation.
void SetNanosecondsEach(benchmark::State& state)
{
    state.counters["ns_each"] = benchmark::Counter(static_cast<double>(state.iterations()) * kVectorOperations,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// state.range(0): 0 additions with scalings, 1 rotations; one managed call runs all of them.
void BM_ManagedVectorMath(benchmark::State& state)
{
    GetScene();
    MonoClass* klass = GetMonoManager()->GetMonoClass("VectorMath", "");
    MonoMethod* method = mono_class_get_method_from_name(klass, state.range(0) == 0 ? "AddScale" : "Rotate", 1);
    int count = kVectorOperations;
    // Mono takes a value-type argument as a pointer to the value, hence the address of count.
    void* arguments[] = {&count};
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        // The null instance means a static method. Native code enters managed code once per
        // iteration, so spread over 1,000,000 operations the cost of the call itself hardly shows.
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, arguments, &exception));
    }
    SetNanosecondsEach(state);
}
BENCHMARK(BM_ManagedVectorMath)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same loops on the native math types.
void BM_NativeVectorMath(benchmark::State& state)
{
    const bool rotate = state.range(0) == 1;
    const Quaternionf q = EulerToQuaternion(Vector3f(10.0f, 20.0f, 30.0f) * 0.0174532924f);
    const Vector3f step(0.5f, -0.25f, 1.0f);
    for (auto _ : state)
    {
        // The rotation needs a non-zero start, since a zero vector stays zero under it.
        Vector3f v = rotate ? Vector3f(1.0f, 2.0f, 3.0f) : Vector3f(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < kVectorOperations; i++)
        {
            // Rotation keeps the length, and the scaling keeps the sum bounded: v settles near the
            // point where v = (v + step) * 0.999, that is 999 * step, or (499.5, -249.75, 999).
            v = rotate ? q * v : (v + step) * 0.999f;
            // Makes each intermediate result count as used, so the compiler can't merge or drop
            // steps of the loop.
            benchmark::DoNotOptimize(v);
        }
    }
    SetNanosecondsEach(state);
}
BENCHMARK(BM_NativeVectorMath)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
