// One headless frame of a course in play. At start-up the game's content is generated, the course's
// bundle built with kdata (both in a temporary folder, removed at the end with the run's preferences),
// and the player started in this process on it with the course's input script
// (game/content/courseNN-input.txt); frames are played up to the window measured, then each iteration is
// one frame: its scripted input, the loop pass and the previous frame's present, then 1/60 s of the
// loopback mix.
//
// Per frame: the engine's CPU time (the main thread's, outside GL calls: the GL driver's own time inside
// its calls is left out, and with LP_NUM_THREADS=0, set here, the software driver has no threads of its
// own; each GL call is timed in the engine's statistics ticks, the cheapest clock to read, and what its
// timing costs is measured and taken off), the physics step's share of it, the managed allocations
// (objects and bytes, counted by the managed runtime's profiler) and the engine's heap allocations (the main thread's, outside GL calls and
// the mix); beside them the wall times of the loop's script updates and of its render step (GL calls
// included) and the frame's draw calls. The loopback mix (the audio library's mixer) is timed apart, as mix_us, and left out of the
// engine's time: headless it runs on the main thread because the driver asks for each frame's samples,
// in a window the audio library mixes on its own thread. The audio manager's own work in the loop pass
// stays in the engine's time.
// Once, for the course: the level load's wall time (the player's start and its first frame), the main
// thread's CPU time in it (on a loaded machine the wall time mostly measures the other processes) and the
// process's resident memory after it; beside them the load's two parts, the start and the first frame,
// and the wall time inside the first frame's GL calls (with the software driver, mostly the compiling of
// the draw states the frame is the first to use). The load is split between the driver and the engine:
// the driver's share is the drawing surface's creation (every EGL call of the run, the driver's own
// loading and relocating by the dynamic loader inside it, the GL entry points' lookup and the
// framebuffer's set-up) and every GL call after it (timed, with the thread's CPU time inside each);
// the engine's share is the rest, as wall time and as the main thread's CPU time, the timing's own cost
// taken off; beside each share its page faults, the first touches of fresh memory (a count: steadier than
// times on a loaded machine, and where clearing new memory dominates, close to its cost). The process's CPU time before main (the dynamic loader mapping and relocating the linked
// libraries, static constructors) is reported beside it: a player pays it before its start.
//
// Options before Google Benchmark's own: --course=N (1), --from=F (the first frame measured; 136, the
// frame after course 1's first shot is fired), --frames=N (60: the ball rolling to the section's pins,
// which stand), --perf-map (writes /tmp/perf-PID.map naming each compiled managed method, so a profiler
// such as perf names the scripts' frames), --held-draws (in the windows measured the calls that make the
// driver rasterise — clears, draws, flushes — are counted and timed but not sent, every state call still
// is: the engine does the same work, but the software driver's rasterising, which a GPU does apart from
// the CPU, no longer evicts the engine's data from the caches between its calls; the frames are not drawn),
// --allocation-sites (the managed methods compiled inside the windows as they are, then at the end the
// stacks of the engine's heap allocations in the windows and the managed allocations by class and the
// managed methods that made them), --load-code (the code the managed runtime made in the load, each
// method's once: got from the ahead-of-time images, load_code_from_images, or compiled, load_compiled, and
// of the compiled the runtime's own wrappers, load_compiled_wrappers: internal-call bridges, entry points
// for native callers, invoke wrappers; the runtime's watch of its compiler costs the load some 80 page
// faults, so the load's other figures are taken without it), --without-images (the bundle's ahead-of-time
// images removed, the assemblies compiled as they run: callgrind cannot read the images), --perf-control=CTL,ACK (the control and acknowledgement fifos of a
// `perf record --control=fifo:CTL,ACK -D -1`: the profiler records inside the windows only, not the
// content's generation, the level load or the frames before; callgrind counts the windows' loop passes
// alone with --collect-atstart=no --toggle-collect='*CoursePlay::PlayLoopPass*', and with
// --instr-atstart=no as well the frames before the windows run uninstrumented, several times faster,
// where the build found callgrind's header), --bundle=DIR (the course's bundle as built before, copied
// into the run's folder in place of the content's generation and kdata's build: the test tree's smoke run
// takes the bundle its build made for the tests), --untimed-gl (in the windows the engine calls the driver's
// own table, as the player does, not the table that times each call: for an instruction counter, which
// would count the timing as the frame's; the GL and outside-GL figures are then not split). The windows measured: "rolling" from F for N frames, then "knocking"
// for 2N frames (the pins hit and falling).
//
// Sections (each marked "[SECTION] name" below):
//   Options and the managed runtime's probes
//   The timed start and the course played
//   The measured frames
//   The command line and main

#include "app-shell/CommandLine.h"
#include "app-shell/HeadlessDriver.h"
#include "app-shell/InputScript.h"
#include "bench/BenchGLSupport.h"
#include "bench/BenchSupport.h"
#include "Runtime/Audio/AudioOutput.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/Misc/Player/PlayerLoop.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/object.h>
#include <mono/metadata/profiler.h>
#include <mono/metadata/loader.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define KRELO_START_INSTRUMENTATION() CALLGRIND_START_INSTRUMENTATION
#else
#define KRELO_START_INSTRUMENTATION() ((void)0)
#endif

#include <algorithm>
#include <atomic>
#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

// [SECTION] Options and the managed runtime's probes

struct _MonoProfiler
{
    std::atomic<long> objects{0};
    std::atomic<long> bytes{0};
};

namespace
{
struct Options
{
    int course = 1;
    long from = 136;
    long frames = 60;
    bool perfMap = false;
    bool heldDraws = false;
    bool allocationSites = false;
    bool loadCode = false;
    bool withoutImages = false;
    bool untimedGL = false;
    std::string bundle;
    std::string perfControl, perfAck;
};
Options gOptions;

_MonoProfiler gManaged;

// With --allocation-sites, the managed allocations of the windows by class and the managed methods on
// the stack (the innermost five), counted in fixed tables.
constexpr int kSiteDepth = 5;
struct ManagedSite
{
    MonoClass* klass;
    MonoMethod* methods[kSiteDepth];
    long count;
};
ManagedSite gManagedSites[512];
int gManagedSiteCount = 0;
bool gRecordingManaged = false;

struct ManagedWalk
{
    MonoMethod* methods[kSiteDepth];
    int depth;
};

mono_bool NoteManagedFrame(MonoMethod* method, int32_t, int32_t, mono_bool managed, void* data)
{
    ManagedWalk& walk = *static_cast<ManagedWalk*>(data);
    if (managed && method != nullptr)
        walk.methods[walk.depth++] = method;
    return walk.depth == kSiteDepth;
}

void RecordManagedSite(MonoObject* object)
{
    ManagedWalk walk = {{}, 0};
    mono_stack_walk_no_il(&NoteManagedFrame, &walk);
    MonoClass* const klass = mono_object_get_class(object);
    for (int i = 0; i < gManagedSiteCount; i++)
        if (gManagedSites[i].klass == klass && std::memcmp(gManagedSites[i].methods, walk.methods, sizeof walk.methods) == 0)
        {
            gManagedSites[i].count++;
            return;
        }
    if (gManagedSiteCount < 512)
    {
        ManagedSite& site = gManagedSites[gManagedSiteCount++];
        site.klass = klass;
        std::memcpy(site.methods, walk.methods, sizeof walk.methods);
        site.count = 1;
    }
}

// The managed methods compiled inside the windows (their first call; code got from an image is not).
int gCompiledInWindows = 0;

// The code blocks reported made since the runtime's start, in room of its own (noting one allocates
// nothing): the runtime reports an internal call's bridge again under the call wherever a first call
// to it is bound, so a report of a block made before is no compiling.
void* gReportedCode[1 << 15];

// True when code was not reported before (or the room is full).
bool NoteReportedCode(void* code)
{
    size_t const slots = sizeof gReportedCode / sizeof gReportedCode[0];
    for (size_t n = 0, probe = (reinterpret_cast<uintptr_t>(code) >> 4) * 0x9E3779B97F4A7C15ull; n < slots; ++n, ++probe)
    {
        void*& slot = gReportedCode[probe & (slots - 1)];
        if (slot == code)
            return false;
        if (slot == nullptr)
        {
            slot = code;
            return true;
        }
    }
    return true;
}

// Compiled, not got from an ahead-of-time image (code inside a loaded library): the runtime reports both.
bool IsCompiledCode(void* code)
{
    Dl_info library;
    return !(dladdr(code, &library) != 0 && library.dli_fname != nullptr);
}

void NoteCompiledMethod(MonoProfiler*, MonoMethod* method, MonoJitInfo* info)
{
    void* const code = info != nullptr ? mono_jit_info_get_code_start(info) : nullptr;
    bool const fresh = code == nullptr || NoteReportedCode(code);
    if (!gRecordingManaged || !fresh || (code != nullptr && !IsCompiledCode(code)))
        return;
    ++gCompiledInWindows;
    char* name = mono_method_full_name(method, 0);
    fprintf(stderr, "compiled in the window: %s\n", name != nullptr ? name : "?");
    mono_free(name);
}

// The code the managed runtime made during the load, noted as it comes (a pointer pair, into room made
// ahead, so the load's times and faults keep next to nothing of it) and sorted after it: each method's code
// once (the runtime reports an internal call's bridge under the call and under its wrapper), as got from an
// ahead-of-time image (code inside a loaded library) or compiled (anonymous memory), and of the compiled,
// the runtime's wrappers.
struct LoadCode
{
    bool noting = false;
    std::vector<std::pair<MonoMethod*, void*>> noted;
    long fromImages = 0, compiled = 0, compiledWrappers = 0;

    void Sort()
    {
        // Each code block, and whether a report of it names a wrapper
        std::unordered_map<void*, bool> blocks;
        for (auto const& [method, code] : noted)
        {
            bool& wrapper = blocks.emplace(code, false).first->second;
            char* name = wrapper ? nullptr : mono_method_full_name(method, 0);
            wrapper = wrapper || (name != nullptr && std::strncmp(name, "(wrapper", 8) == 0);
            mono_free(name);
        }
        for (auto const& [code, wrapper] : blocks)
        {
            if (!IsCompiledCode(code))
                ++fromImages;
            else
            {
                ++compiled;
                compiledWrappers += wrapper ? 1 : 0;
            }
        }
        noted.clear();
    }
};
LoadCode gLoadCode;

void NoteLoadCode(MonoProfiler*, MonoMethod* method, MonoJitInfo* info)
{
    if (gLoadCode.noting && info != nullptr && gLoadCode.noted.size() < gLoadCode.noted.capacity())
        gLoadCode.noted.emplace_back(method, mono_jit_info_get_code_start(info));
}

void PrintManagedSites()
{
    gRecordingManaged = false;
    fprintf(stderr, "managed methods compiled in the windows: %d\n", gCompiledInWindows);
    std::sort(gManagedSites, gManagedSites + gManagedSiteCount,
              [](ManagedSite const& a, ManagedSite const& b) { return a.count > b.count; });
    for (int i = 0; i < gManagedSiteCount; i++)
    {
        fprintf(stderr, "== %ld x %s.%s", gManagedSites[i].count, mono_class_get_namespace(gManagedSites[i].klass),
                mono_class_get_name(gManagedSites[i].klass));
        for (MonoMethod* method : gManagedSites[i].methods)
            if (method != nullptr)
            {
                char* name = mono_method_full_name(method, 0);
                fprintf(stderr, " < %s", name);
                mono_free(name);
            }
        fprintf(stderr, "\n");
    }
}

void CountManagedAllocation(MonoProfiler* profiler, MonoObject* object)
{
    profiler->objects.fetch_add(1, std::memory_order_relaxed);
    profiler->bytes.fetch_add(static_cast<long>(mono_object_get_size(object)), std::memory_order_relaxed);
    if (gRecordingManaged)
        RecordManagedSite(object);
}

// The perf map: one line per compiled method, "START SIZE NAME" in hex.
FILE* gPerfMap = nullptr;

void WritePerfMapEntry(MonoProfiler*, MonoMethod* method, MonoJitInfo* info)
{
    char* name = mono_method_full_name(method, 1);
    fprintf(gPerfMap, "%lx %x %s\n", reinterpret_cast<unsigned long>(mono_jit_info_get_code_start(info)),
            static_cast<unsigned>(mono_jit_info_get_code_size(info)), name != nullptr ? name : "?");
    fflush(gPerfMap);
    mono_free(name);
}

// With --perf-control, tells the profiler to start or stop recording and waits for its answer.
void ControlProfiler(char const* command)
{
    if (gOptions.perfControl.empty())
        return;
    FILE* control = fopen(gOptions.perfControl.c_str(), "w");
    FILE* ack = gOptions.perfAck.empty() ? nullptr : fopen(gOptions.perfAck.c_str(), "r");
    if (control == nullptr)
    {
        fprintf(stderr, "bench_course: can't open the profiler's control fifo %s\n", gOptions.perfControl.c_str());
        if (ack != nullptr)
            fclose(ack);
        return;
    }
    fprintf(control, "%s\n", command);
    fclose(control);
    char answer[16];
    if (ack != nullptr)
    {
        if (fgets(answer, sizeof answer, ack) == nullptr)
            fprintf(stderr, "bench_course: the profiler did not answer '%s'\n", command);
        fclose(ack);
    }
}

// [SECTION] The timed start and the course played

// Runs a shell command; false with its output printed when it fails.
bool RunCommand(std::string const& command)
{
    int status = std::system((command + " > /dev/null 2>&1").c_str());
    if (status != 0)
        fprintf(stderr, "bench_course: failed (%d): %s\n", status, command.c_str());
    return status == 0;
}

// Takes the assemblies' ahead-of-time images (and their digests) out of a bundle: its assemblies are then
// compiled as they run. False when one cannot be removed.
bool RemoveAheadOfTimeImages(std::string const& bundle)
{
    std::error_code error;
    std::vector<std::filesystem::path> images;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(bundle, error))
    {
        std::string const name = entry.path().filename().string();
        bool const image = name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0;
        bool const digest = name.size() > 10 && name.compare(name.size() - 10, 10, ".so.digest") == 0;
        if (entry.is_regular_file() && (image || digest))
            images.push_back(entry.path());
    }
    for (std::filesystem::path const& image : images)
        if (!std::filesystem::remove(image, error))
        {
            fprintf(stderr, "bench_course: can't remove %s: %s\n", image.c_str(), error.message().c_str());
            return false;
        }
    return !error;
}

// The process's CPU time when main was entered, in nanoseconds.
long long gPreMainCPUNanos = 0;

// The headless driver with its drawing surface's creation timed as the driver's, after which the GL
// calls go through the timed table.
class TimedStartDriver : public HeadlessDriver
{
public:
    using HeadlessDriver::HeadlessDriver;
    long long SurfaceNanos() const { return m_SurfaceNanos; }
    long long SurfaceCPUNanos() const { return m_SurfaceCPUNanos; }
    long SurfaceFaults() const { return m_SurfaceFaults; }

protected:
    bool OpenSurface(int* width, int* height) override
    {
        const long faultsStart = BenchThreadFaults();
        const long long start = BenchNanos(), cpuStart = BenchThreadCPUNanos();
        EnterDriver();
        const bool opened = HeadlessDriver::OpenSurface(width, height);
        LeaveDriver();
        m_SurfaceCPUNanos = BenchThreadCPUNanos() - cpuStart;
        m_SurfaceFaults = BenchThreadFaults() - faultsStart;
        m_SurfaceNanos = BenchNanos() - start;
        if (opened)
            g_GL = &TimedGLTable();
        return opened;
    }

private:
    long long m_SurfaceNanos = 0, m_SurfaceCPUNanos = 0;
    long m_SurfaceFaults = 0;
};

// The course's player, started once for the program and advanced frame by frame.
class CoursePlay
{
public:
    // The folder made for the run (content, bundle, preferences) goes with it.
    ~CoursePlay()
    {
        std::error_code ignored;
        if (!m_Folder.empty())
            std::filesystem::remove_all(m_Folder, ignored);
    }

    // Builds the bundle and starts the player; false when anything is missing.
    bool Start()
    {
        char folder[] = "/tmp/krelo-bench-course-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return false;
        m_Folder = folder;
        char number[8];
        snprintf(number, sizeof number, "%02d", gOptions.course);
        // 1. The content and the course's bundle, or the bundle given.
        std::string content = m_Folder + "/content", bundle = m_Folder + "/bundle";
        if (!gOptions.bundle.empty())
        {
            std::error_code error;
            std::filesystem::copy(gOptions.bundle, bundle, std::filesystem::copy_options::recursive, error);
            if (error)
            {
                fprintf(stderr, "bench_course: can't copy the bundle %s: %s\n", gOptions.bundle.c_str(), error.message().c_str());
                return false;
            }
        }
        else if (!RunCommand("python3 '" KRELO_SOURCE_ROOT "/game/content/generate.py' '" + content + "'") ||
                 !RunCommand("'" KRELO_KDATA_PATH "' bundle '" + content + "/play-course" + number + ".json' -o '" + bundle +
                             "' --assemblies '" KRELO_MANAGED_DIR "'"))
            return false;
        if (gOptions.withoutImages && !RemoveAheadOfTimeImages(bundle))
            return false;
        // 2. The course's input script.
        std::string error;
        if (!m_Script.Load(std::string(KRELO_SOURCE_ROOT "/game/content/course") + number + "-input.txt", &error))
        {
            fprintf(stderr, "bench_course: %s\n", error.c_str());
            return false;
        }
        // 3. The process as the player's, its preferences in the folder, the software driver without threads.
        setenv("KRELO_PREFS_DIR", m_Folder.c_str(), 1);
        setenv("LP_NUM_THREADS", "0", 1);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        PreparePlayerProcess();
        SetAudioOutputKind(AudioOutputKind::kLoopback);
        // 4. Managed allocations are counted from the runtime's start.
        mono_profiler_set_gc_allocation_callback(mono_profiler_create(&gManaged), &CountManagedAllocation);
        if (!mono_profiler_enable_allocations())
            fprintf(stderr, "bench_course: the managed runtime counts no allocations\n");
        if (gOptions.loadCode)
            mono_profiler_set_jit_done_callback(mono_profiler_create(nullptr), &NoteLoadCode);
        if (gOptions.allocationSites)
            mono_profiler_set_jit_done_callback(mono_profiler_create(nullptr), &NoteCompiledMethod);
        if (gOptions.perfMap)
        {
            std::string const path = "/tmp/perf-" + std::to_string(getpid()) + ".map";
            gPerfMap = fopen(path.c_str(), "w");
            if (gPerfMap != nullptr)
                mono_profiler_set_jit_done_callback(mono_profiler_create(nullptr), &WritePerfMapEntry);
        }
        // 5. The player.
        m_Line.headless = true;
        m_Line.drawEveryFrame = true; // whole frames are measured
        m_Line.bundle = bundle;
        m_Line.frames = -1;
        TimedStartDriver* driver = new TimedStartDriver(m_Line, m_Script);
        m_Driver.reset(driver);
        // 6. The level load: the start and the first frame, timed, every EGL and GL call in it timed
        //    (wall and CPU); the process's resident memory after it.
        const TimingCost cost = MeasureTimingCost();
        TimedGLTotals& gl = GetTimedGLTotals();
        gl = TimedGLTotals();
        SetTimedGLCPU(true);
        // Room for the runtime's reports, its pages touched now, outside the load's faults
        if (gOptions.loadCode)
        {
            gLoadCode.noted.resize(8192);
            gLoadCode.noted.clear();
            gLoadCode.noting = true;
        }
        const long loadFaultsStart = BenchThreadFaults();
        const long long loadStart = BenchNanos(), loadCPUStart = BenchThreadCPUNanos();
        m_Driver->Start();
        const long long frameStart = BenchNanos();
        const TimedGLTotals startGL = gl;
        MarkEngineThread();
        const bool played = PlayFrame();
        g_GL = RealGLTable();
        const long long loadEnd = BenchNanos(), loadCPUEnd = BenchThreadCPUNanos();
        const long loadFaults = BenchThreadFaults() - loadFaultsStart;
        SetTimedGLCPU(false);
        gLoadCode.noting = false;
        gLoadCode.Sort();
        m_StartMillis = double(frameStart - loadStart) / 1e6;
        m_FirstFrameMillis = double(loadEnd - frameStart) / 1e6;
        m_LoadMillis = double(loadEnd - loadStart) / 1e6;
        m_LoadCPUMillis = double(loadCPUEnd - loadCPUStart - static_cast<long long>(cost.cpuReadingCPU)) / 1e6;
        // The driver's and the engine's shares, each call's timing taken off: two CPU and two page-fault
        // readings and the timed span's own part inside the span, the call's bookkeeping outside it.
        const double calls = double(gl.calls), frameCalls = double(gl.calls - startGL.calls);
        const double insideSpan = cost.inside + 2.0 * (cost.cpuReadingWall + cost.faultReadingWall);
        const double perCall = insideSpan + cost.outside;
        m_FirstFrameGLMillis = (double(gl.ticks - startGL.ticks) * cost.nanosPerTick - frameCalls * insideSpan) / 1e6;
        const double driverWall = double(driver->SurfaceNanos()) + double(gl.ticks) * cost.nanosPerTick - calls * insideSpan;
        const double driverCPU = double(driver->SurfaceCPUNanos()) + double(gl.cpuNanos) - calls * cost.cpuReadingCPU;
        m_DriverMillis = driverWall / 1e6;
        m_DriverCPUMillis = driverCPU / 1e6;
        m_EngineMillis = m_LoadMillis - (driverWall + calls * perCall) / 1e6;
        m_EngineCPUMillis = m_LoadCPUMillis - (driverCPU + calls * perCall) / 1e6;
        m_LoadGLCalls = calls;
        m_DriverFaults = double(driver->SurfaceFaults() + gl.faults);
        m_EngineFaults = double(loadFaults) - m_DriverFaults;
        m_ResidentMiB = ResidentMiB();
        return played;
    }

    double LoadMillis() const { return m_LoadMillis; }
    double LoadCPUMillis() const { return m_LoadCPUMillis; }
    double LoadedResidentMiB() const { return m_ResidentMiB; }
    double StartMillis() const { return m_StartMillis; }
    double FirstFrameMillis() const { return m_FirstFrameMillis; }
    double FirstFrameGLMillis() const { return m_FirstFrameGLMillis; }
    double DriverMillis() const { return m_DriverMillis; }
    double DriverCPUMillis() const { return m_DriverCPUMillis; }
    double EngineMillis() const { return m_EngineMillis; }
    double EngineCPUMillis() const { return m_EngineCPUMillis; }
    double LoadGLCalls() const { return m_LoadGLCalls; }
    double DriverFaults() const { return m_DriverFaults; }
    double EngineFaults() const { return m_EngineFaults; }

    // Plays frames until the next one is the given frame; false when the script quit first.
    bool AdvanceTo(long frame)
    {
        while (m_Next < frame)
            if (!PlayFrame())
                return false;
        return true;
    }

    bool PlayFrame() { return m_Driver->Frame(m_Next++); }
    // A frame in its two steps: the input and loop pass (false when the script quit), then the mix. The
    // loop pass is called only inside the windows and never inlined, so an instruction counter can
    // collect inside it alone (callgrind's --collect-atstart=no --toggle-collect='*CoursePlay::PlayLoopPass*').
    __attribute__((noinline)) bool PlayLoopPass() { return m_Driver->PlayFrame(m_Next++); }
    void MixSound() { m_Driver->MixFrameSound(); }

    // The player's clean-up, as at a run's end (the player is gone after it); its status.
    int Finish()
    {
        int const status = m_Driver ? m_Driver->Finish() : 0;
        m_Driver.reset();
        return status;
    }

private:
    // The process's resident set ("VmRSS" of /proc/self/status), in MiB.
    static double ResidentMiB()
    {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0)
                return std::atof(line.c_str() + 6) / 1024.0;
        return 0.0;
    }

    double m_LoadMillis = 0.0, m_LoadCPUMillis = 0.0, m_ResidentMiB = 0.0;
    double m_StartMillis = 0.0, m_FirstFrameMillis = 0.0, m_FirstFrameGLMillis = 0.0;
    double m_DriverMillis = 0.0, m_DriverCPUMillis = 0.0, m_EngineMillis = 0.0, m_EngineCPUMillis = 0.0;
    double m_LoadGLCalls = 0.0, m_DriverFaults = 0.0, m_EngineFaults = 0.0;
    std::string m_Folder;
    CommandLine m_Line;
    InputScript m_Script;
    std::unique_ptr<HeadlessDriver> m_Driver;
    long m_Next = 0;
};

CoursePlay* gPlay = nullptr;

// [SECTION] The measured frames

// The frames of a window: each iteration one frame, with the figures of the file's header.
void BM_CourseFrame(benchmark::State& state, long from)
{
    if (gPlay == nullptr || !gPlay->AdvanceTo(from))
    {
        state.SkipWithError("the course does not play");
        return;
    }
    const TimingCost cost = MeasureTimingCost();
    const GLESFunctions& timed = gOptions.untimedGL ? *RealGLTable() : gOptions.heldDraws ? HeldDrawsGLTable() : TimedGLTable();
    TimedGLTotals& gl = GetTimedGLTotals();
    gl = TimedGLTotals();
    double engineCPU = 0, engineWall = 0, mixCPU = 0, physics = 0, scripts = 0, render = 0, fixedSteps = 0, draws = 0;
    long managedObjects = 0, managedBytes = 0, engineAllocations = 0;
    KRELO_START_INSTRUMENTATION();
    ControlProfiler("enable");
    for (auto _ : state)
    {
        const long objectsStart = gManaged.objects.load(), bytesStart = gManaged.bytes.load();
        const long allocationsStart = EngineAllocationCount();
        const long long glStart = gl.ticks;
        const unsigned long long callsStart = gl.calls;
        const long long cpuStart = BenchThreadCPUNanos();
        const long long wallStart = BenchNanos();
        g_GL = &timed;
        if (gOptions.allocationSites)
        {
            RecordEngineAllocationSites(true);
            gRecordingManaged = true;
        }
        const bool played = gPlay->PlayLoopPass();
        if (gOptions.allocationSites)
        {
            RecordEngineAllocationSites(false);
            gRecordingManaged = false;
        }
        g_GL = RealGLTable();
        const long long wall = BenchNanos() - wallStart;
        const long long cpu = BenchThreadCPUNanos() - cpuStart - static_cast<long long>(cost.cpuReadingCPU);
        if (!played)
        {
            state.SkipWithError("the input script quit inside the window");
            break;
        }
        // The mix, apart (its allocations are the audio library's, as the driver's are).
        const long long mixStart = BenchThreadCPUNanos();
        EnterDriver();
        gPlay->MixSound();
        LeaveDriver();
        mixCPU += double(BenchThreadCPUNanos() - mixStart) - cost.cpuReadingCPU;
        // The frame's time outside GL calls, and its CPU time in the same proportion.
        const double calls = double(gl.calls - callsStart);
        const double outside = double(wall) - double(gl.ticks - glStart) * cost.nanosPerTick - calls * cost.outside;
        const double frameCPU = wall > 0 ? double(cpu) * outside / double(wall) : 0.0;
        state.SetIterationTime(frameCPU * 1e-9);
        engineCPU += frameCPU;
        engineWall += outside;
        FrameStats const& stats = *GetFrameStats();
        // The loop's statistics count the same ticks as the GL timing.
        physics += double(stats.physicsTicks) * cost.nanosPerTick;
        scripts += double(stats.behaviourTicks + stats.fixedBehaviourTicks) * cost.nanosPerTick;
        render += double(stats.renderTicks) * cost.nanosPerTick;
        fixedSteps += stats.fixedStepCount;
        draws += IsGfxDeviceCreated() ? double(GetGfxDevice().GetStats().drawCalls) : 0.0;
        managedObjects += gManaged.objects.load() - objectsStart;
        managedBytes += gManaged.bytes.load() - bytesStart;
        engineAllocations += EngineAllocationCount() - allocationsStart;
    }
    ControlProfiler("disable");
    const double frames = double(state.iterations());
    state.counters["engine_cpu_us"] = engineCPU / frames / 1000.0;
    state.counters["engine_wall_us"] = engineWall / frames / 1000.0;
    state.counters["mix_us"] = mixCPU / frames / 1000.0;
    state.counters["gl_us"] = (double(gl.ticks) * cost.nanosPerTick - double(gl.calls) * cost.inside) / frames / 1000.0;
    state.counters["gl_calls"] = double(gl.calls) / frames;
    state.counters["physics_us"] = physics / frames / 1000.0;
    state.counters["physics_share"] = engineWall > 0 ? physics / engineWall : 0.0;
    state.counters["scripts_us"] = scripts / frames / 1000.0;
    state.counters["render_us"] = render / frames / 1000.0;
    state.counters["fixed_steps"] = fixedSteps / frames;
    state.counters["draws"] = draws / frames;
    state.counters["managed_allocs"] = double(managedObjects) / frames;
    state.counters["managed_bytes"] = double(managedBytes) / frames;
    state.counters["allocs_engine"] = double(engineAllocations) / frames;
    state.counters["budget_share"] = engineCPU / frames / (16.7e6 / 30.0);
    state.counters["load_ms"] = gPlay->LoadMillis();
    state.counters["load_cpu_ms"] = gPlay->LoadCPUMillis();
    state.counters["loaded_rss_mib"] = gPlay->LoadedResidentMiB();
    state.counters["load_start_ms"] = gPlay->StartMillis();
    state.counters["load_frame_ms"] = gPlay->FirstFrameMillis();
    state.counters["load_frame_gl_ms"] = gPlay->FirstFrameGLMillis();
    state.counters["load_gl_calls"] = gPlay->LoadGLCalls();
    state.counters["load_driver_ms"] = gPlay->DriverMillis();
    state.counters["load_driver_cpu_ms"] = gPlay->DriverCPUMillis();
    state.counters["load_driver_share"] = gPlay->LoadMillis() > 0 ? gPlay->DriverMillis() / gPlay->LoadMillis() : 0.0;
    state.counters["load_engine_ms"] = gPlay->EngineMillis();
    state.counters["load_engine_cpu_ms"] = gPlay->EngineCPUMillis();
    state.counters["load_driver_faults"] = gPlay->DriverFaults();
    state.counters["load_engine_faults"] = gPlay->EngineFaults();
    state.counters["pre_main_cpu_ms"] = double(gPreMainCPUNanos) / 1e6;
    if (gOptions.loadCode)
    {
        state.counters["load_code_from_images"] = double(gLoadCode.fromImages);
        state.counters["load_compiled"] = double(gLoadCode.compiled);
        state.counters["load_compiled_wrappers"] = double(gLoadCode.compiledWrappers);
    }
}

// [SECTION] The command line and main

// Takes the options above out of the command line.
void ReadOptions(int& argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; i++)
    {
        if (std::strncmp(argv[i], "--course=", 9) == 0)
            gOptions.course = std::atoi(argv[i] + 9);
        else if (std::strncmp(argv[i], "--from=", 7) == 0)
            gOptions.from = std::atol(argv[i] + 7);
        else if (std::strncmp(argv[i], "--frames=", 9) == 0)
            gOptions.frames = std::atol(argv[i] + 9);
        else if (std::strcmp(argv[i], "--perf-map") == 0)
            gOptions.perfMap = true;
        else if (std::strcmp(argv[i], "--held-draws") == 0)
            gOptions.heldDraws = true;
        else if (std::strcmp(argv[i], "--allocation-sites") == 0)
            gOptions.allocationSites = true;
        else if (std::strcmp(argv[i], "--load-code") == 0)
            gOptions.loadCode = true;
        else if (std::strcmp(argv[i], "--without-images") == 0)
            gOptions.withoutImages = true;
        else if (std::strcmp(argv[i], "--untimed-gl") == 0)
            gOptions.untimedGL = true;
        else if (std::strncmp(argv[i], "--bundle=", 9) == 0)
            gOptions.bundle = argv[i] + 9;
        else if (std::strncmp(argv[i], "--perf-control=", 15) == 0)
        {
            std::string const fifos = argv[i] + 15;
            size_t const comma = fifos.find(',');
            gOptions.perfControl = fifos.substr(0, comma);
            gOptions.perfAck = comma == std::string::npos ? std::string() : fifos.substr(comma + 1);
        }
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
}

// --help: the options above and the windows measured, then Google Benchmark's own.
void PrintHelp()
{
    Options const defaults;
    std::printf(
        "bench_course [options] [benchmark options]\n"
        "One headless frame of a course in play per iteration, in two windows measured:\n"
        "  rolling    from frame F for N frames (the ball rolling to the section's pins)\n"
        "  knocking   the 2N frames after it (the pins hit and falling)\n"
        "Options:\n"
        "  --course=N              the course played (%d)\n"
        "  --from=F                the first frame measured (%ld: after course 1's first shot is fired)\n"
        "  --frames=N              the rolling window's frames (%ld)\n"
        "  --held-draws            draws, clears and flushes counted and timed but not sent to the driver\n"
        "  --allocation-sites      the managed methods compiled in the windows, then the engine's heap\n"
        "                          allocations' stacks and the managed allocations by class and method\n"
        "  --load-code             the load's code counted: from the ahead-of-time images or compiled\n"
        "  --without-images        the bundle without its assemblies' ahead-of-time images (compiled as they\n"
        "                          run), as an instruction counter that can't read them needs\n"
        "  --bundle=DIR            the course's bundle as built before (copied), not generated and built\n"
        "  --untimed-gl            the driver called directly in the windows, its calls not timed (for an\n"
        "                          instruction counter)\n"
        "  --perf-map              /tmp/perf-PID.map naming each compiled managed method\n"
        "  --perf-control=CTL,ACK  a perf record's control and acknowledgement fifos: it records the windows\n"
        "                          only\n"
        "Google Benchmark's options:\n",
        defaults.course, defaults.from, defaults.frames);
    benchmark::PrintDefaultHelp();
}
} // namespace

int main(int argc, char** argv)
{
    timespec processCPU;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &processCPU);
    gPreMainCPUNanos = (long long)processCPU.tv_sec * 1000000000LL + processCPU.tv_nsec;
    ReadOptions(argc, argv);
    benchmark::Initialize(&argc, argv, PrintHelp);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CoursePlay play;
    if (play.Start())
        gPlay = &play;
    std::string const name = "BM_CourseFrame/course:" + std::to_string(gOptions.course) + (gOptions.heldDraws ? "/held" : "");
    long const rolling = gOptions.frames, knocking = 2 * gOptions.frames;
    benchmark::RegisterBenchmark((name + "/rolling").c_str(), BM_CourseFrame, gOptions.from)
        ->Iterations(rolling)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((name + "/knocking").c_str(), BM_CourseFrame, gOptions.from + rolling)
        ->Iterations(knocking)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gOptions.allocationSites)
    {
        PrintEngineAllocationSites(2);
        PrintManagedSites();
    }
    return play.Finish();
}
