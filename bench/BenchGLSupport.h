#pragma once

// What the benchmarks drawing on the software GL driver share: the engine's rendering classes, a
// 320 x 480 headless context with the device and the shader runtime, and the scene, render manager,
// render settings and lightmap settings in their slots (made once); and GL calls timed through a
// function table of our own, with what the timing itself costs.

struct GLESFunctions;

// False when no headless context can be made.
bool StartRenderingWithDeviceOnce();

// The wall clock and the calling thread's CPU clock, in nanoseconds.
long long BenchNanos();
long long BenchThreadCPUNanos();
// The engine's statistics ticks (GetStatisticsTicks: the processor's time-stamp counter, a third of the
// wall clock's cost to read here); and the nanoseconds of one tick, measured against the wall clock from
// the program's start to the call (read it outside the spans being timed).
long long BenchTicks();
double BenchNanosPerTick();

// Keeps g_GL as the real table (the first call's), the one TimedGLTable forwards to.
void CaptureRealGL();
GLESFunctions const* RealGLTable();
// A table whose every entry calls the real one between EnterDriver and LeaveDriver, adding the call and
// its wall time in ticks to the totals (set g_GL to it while timing).
GLESFunctions const& TimedGLTable();
// The timed table with the calls that make the driver rasterise (clears, draws, flushes) held: counted
// and timed, not sent. Every state call still reaches the driver, so its state stays the engine's; only
// the pixels are not made.
GLESFunctions const& HeldDrawsGLTable();
struct TimedGLTotals
{
    long long ticks = 0;
    unsigned long long calls = 0;
    // The calling thread's CPU time and page faults (first touches of memory) inside the calls, kept
    // only while SetTimedGLCPU is on.
    long long cpuNanos = 0;
    long faults = 0;
};
TimedGLTotals& GetTimedGLTotals();
// While on, each timed call also reads the thread's CPU clock and page-fault count around the real one
// (four more readings a call: for spans of few, long calls such as a level load, not for frames).
void SetTimedGLCPU(bool on);
// The calling thread's page faults so far (minor and major).
long BenchThreadFaults();

// What the timing costs, taken off the figures: per timed GL call the part inside the span it measures
// and the part outside it; per thread-CPU reading, its wall time and the CPU time a pair of readings adds
// to the span between them (all in nanoseconds: a call timed with SetTimedGLCPU on has two readings
// inside its wall span and one reading's share inside its CPU span, and two page-fault readings of
// faultReadingWall each); and the nanoseconds of a tick, for the totals.
struct TimingCost
{
    double inside = 0, outside = 0, cpuReadingWall = 0, cpuReadingCPU = 0, faultReadingWall = 0, nanosPerTick = 1;
};
TimingCost MeasureTimingCost();
