// The rendering benchmarks' device and managers, made once for the program, and the timed GL table.

#include "bench/BenchGLSupport.h"

#include "bench/BenchSupport.h"
#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "Platform/EGLHeadless/HeadlessGLContext.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Utilities/PlatformTime.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <sys/resource.h>
#include <type_traits>

namespace
{
// Both clocks read together at the program's start: the tick's length is measured from here.
struct TickReference
{
    long long ticks, nanos;
};
// Set during static initialisation, before main. BenchNanosPerTick subtracts both fields from
// fresh readings, so its ratio gets finer the longer the program has run.
const TickReference gTicksAtStart = {BenchTicks(), BenchNanos()};

// Declared before gDevice on purpose: statics of one file are destroyed in reverse order, so the
// device goes first, while its context still exists.
HeadlessGLContext gContext;
std::unique_ptr<GfxDevice> gDevice;
// Null until CaptureRealGL runs. The timed entries follow it without a check, so it has to be set
// before one of them is called.
GLESFunctions const* gRealGL = nullptr;
bool gTimedCPU = false;

// Only the partial specialisation below has a body. It takes a slot's pointer type apart into
// result and arguments, so that Call has exactly the slot's signature and its address can be
// stored there.
template <class Slot, Slot GLESFunctions::*Member> struct TimedCall;
template <class R, class... A, R (*GLESFunctions::*Member)(A...)> struct TimedCall<R (*)(A...), Member>
{
    static R Call(A... a)
    {
        TimedGLTotals& totals = GetTimedGLTotals();
        // The tick count is read first here and last in Add, so the optional fault and CPU
        // readings fall inside the wall span. MeasureTimingCost gives their price so that it can
        // be taken off.
        const long long start = BenchTicks();
        const long faultsStart = gTimedCPU ? BenchThreadFaults() : 0;
        const long long cpuStart = gTimedCPU ? BenchThreadCPUNanos() : 0;
        ++totals.calls;
        // Raises the driver depth, which keeps the driver's own mallocs out of the engine's
        // allocation count. Each path must lower it again before returning.
        EnterDriver();
        // A void result cannot be kept in a variable, so the two cases are split at compile time.
        // In the other case the result is held until the closing readings are done.
        if constexpr (std::is_void_v<R>)
        {
            (gRealGL->*Member)(a...);
            LeaveDriver();
            Add(totals, start, cpuStart, faultsStart);
        }
        else
        {
            R result = (gRealGL->*Member)(a...);
            LeaveDriver();
            Add(totals, start, cpuStart, faultsStart);
            return result;
        }
    }

    static void Add(TimedGLTotals& totals, long long start, long long cpuStart, long faultsStart)
    {
        if (gTimedCPU)
        {
            // The CPU clock is read before the fault count here and after it in Call, so the fault
            // readings stay outside the CPU span.
            totals.cpuNanos += BenchThreadCPUNanos() - cpuStart;
            totals.faults += BenchThreadFaults() - faultsStart;
        }
        totals.ticks += BenchTicks() - start;
    }
};

// A held call: counted and timed as the real one would be, but not sent.
template <class Slot, Slot GLESFunctions::*Member> struct HeldCall;
// Specialised for void functions only: a held call has no driver result to hand back, so holding a
// function that returns a value does not compile.
template <class... A, void (*GLESFunctions::*Member)(A...)> struct HeldCall<void (*)(A...), Member>
{
    static void Call(A...)
    {
        TimedGLTotals& totals = GetTimedGLTotals();
        const long long start = BenchTicks();
        ++totals.calls;
        EnterDriver();
        LeaveDriver();
        totals.ticks += BenchTicks() - start;
    }
};

GLESFunctions MakeTimedTable()
{
    GLESFunctions table;
// Expands once for each name in the function list, so the table follows the list without further
// edits here.
#define KRELO_TIMED_ENTRY(name) table.name = &TimedCall<decltype(GLESFunctions::name), &GLESFunctions::name>::Call;
    KRELO_GLES_ALL_FUNCTIONS(KRELO_TIMED_ENTRY)
#undef KRELO_TIMED_ENTRY
    return table;
}
} // namespace

// Later calls return the first call's outcome. ok turns true only at the very end, so a failed
// context gives false each time and is not tried again.
bool StartRenderingWithDeviceOnce()
{
    static bool started = false, ok = false;
    if (started)
        return ok;
    started = true;
    // The classes must be registered before Object::Produce can make the managers by class ID
    // further down.
    StartRenderingOnce();
    if (!gContext.Create(320, 480))
        return false;
    gGraphicsCaps.InitGLES();
    gDevice.reset(new GfxDevice());
    // The engine gets a plain pointer; gDevice keeps the ownership until the program ends.
    SetGfxDevice(gDevice.get());
    Glazewerk::InitGlazewerk();
    ManagerContext& context = GetManagerContext();
    context.m_Managers[ManagerContext::kScene] = Object::Produce(ClassID(Scene));
    RenderManager* manager = static_cast<RenderManager*>(Object::Produce(ClassID(RenderManager)));
    context.m_Managers[ManagerContext::kRenderManager] = manager;
    // The same 320 x 480 as the context made above; change the two together.
    manager->SetWindowRect(Rectf(0, 0, 320, 480), nullptr);
    context.m_Managers[ManagerContext::kRenderSettings] = Object::Produce(ClassID(RenderSettings));
    context.m_Managers[ManagerContext::kLightmapSettings] = Object::Produce(ClassID(LightmapSettings));
    ok = true;
    return true;
}

long long BenchNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long long BenchThreadCPUNanos()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // The cast comes before the multiplication so that the product is 64-bit whatever the width of
    // time_t. 2 s and 5 ns give 2000000005.
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

long long BenchTicks()
{
    return static_cast<long long>(GetStatisticsTicks());
}

double BenchNanosPerTick()
{
    const long long ticks = BenchTicks() - gTicksAtStart.ticks, nanos = BenchNanos() - gTicksAtStart.nanos;
    // 3,000,000 ticks over 1,000,000 ns give about 0.333 ns a tick. If either clock has not moved,
    // 1.0 avoids a division by zero.
    return ticks > 0 && nanos > 0 ? double(nanos) / double(ticks) : 1.0;
}

void CaptureRealGL()
{
    // Only the first table is kept. Once g_GL points to the timed table, capturing again would
    // make each timed entry call itself without end.
    if (gRealGL == nullptr)
        gRealGL = g_GL;
}

GLESFunctions const* RealGLTable()
{
    return gRealGL;
}

GLESFunctions const& TimedGLTable()
{
    CaptureRealGL();
    static GLESFunctions const table = MakeTimedTable();
    return table;
}

GLESFunctions const& HeldDrawsGLTable()
{
    static GLESFunctions const table = [] {
        // Starts from a copy of the timed table, so that entries not replaced below still forward
        // to the real calls.
        GLESFunctions held = TimedGLTable();
#define KRELO_HELD_ENTRY(name) held.name = &HeldCall<decltype(GLESFunctions::name), &GLESFunctions::name>::Call;
        KRELO_HELD_ENTRY(Clear)
        KRELO_HELD_ENTRY(DrawArrays)
        KRELO_HELD_ENTRY(DrawElements)
        KRELO_HELD_ENTRY(Finish)
        KRELO_HELD_ENTRY(Flush)
#undef KRELO_HELD_ENTRY
        return held;
    }();
    return table;
}

TimedGLTotals& GetTimedGLTotals()
{
    // Both tables add to this one object with plain, unlocked arithmetic, so timed GL calls have
    // to come from one thread.
    static TimedGLTotals totals;
    return totals;
}

void SetTimedGLCPU(bool on)
{
    // Switch it between GL calls, not during one: the start values are zero while it is off, so a
    // call that ends with it on would add the thread's whole CPU time.
    gTimedCPU = on;
}

long BenchThreadFaults()
{
    rusage usage;
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

TimingCost MeasureTimingCost()
{
    TimingCost cost;
    const int calls = 100000;
    long long inside = 0;
    const long long begin = BenchTicks();
    for (int i = 0; i < calls; ++i)
    {
        // The same bracket as a timed call, with a compiler barrier in place of the GL call, so
        // what remains is the cost of the timing alone.
        const long long start = BenchTicks();
        EnterDriver();
        benchmark::ClobberMemory();
        LeaveDriver();
        inside += BenchTicks() - start;
    }
    const long long total = BenchTicks() - begin;
    cost.nanosPerTick = BenchNanosPerTick();
    cost.inside = double(inside) * cost.nanosPerTick / calls;
    // What the inner spans miss, the loop's own steps included. With 5,000,000 ticks in total,
    // 3,000,000 of them inside, and 0.5 ns a tick, inside is 15 ns and outside 10 ns a call.
    cost.outside = double(total - inside) * cost.nanosPerTick / calls;
    const int readings = 1000;
    long long cpu = 0;
    const long long wall = BenchNanos();
    for (int i = 0; i < readings; ++i)
    {
        const long long first = BenchThreadCPUNanos();
        cpu += BenchThreadCPUNanos() - first;
    }
    // Each round reads the CPU clock twice, hence the 2. The CPU time between the two readings of
    // a pair comes to about one reading, so the next line divides by the rounds alone.
    cost.cpuReadingWall = double(BenchNanos() - wall) / (2.0 * readings);
    cost.cpuReadingCPU = double(cpu) / readings;
    long faults = 0;
    const long long faultWall = BenchNanos();
    for (int i = 0; i < readings; ++i)
        faults += BenchThreadFaults();
    cost.faultReadingWall = double(BenchNanos() - faultWall) / readings;
    // Gives the sum a use, so the compiler cannot drop the loop that was just timed.
    benchmark::DoNotOptimize(faults);
    return cost;
}
