// The managed GUI's cost per frame: the player started in-process on the headless GL context with a
// bundle whose one behaviour draws a settings screen (a window laid out automatically around a scroll
// view of 20 built-in-skin controls), and the GUI manager's repaint of one frame (the layout event,
// then the repaint event) timed: the time per iteration is the time per frame. Also reported per frame:
// the managed bytes allocated (the collector's own count of allocated bytes) and the OnGUI calls.

#include "PlatformDependent/iPhonePlayer/Input/iPhoneInputImpl.h"
#include "Runtime/Camera/RenderLayers/GUIClassRegistration.h"
#include "Runtime/Export/Bindings/ScriptBindings.h"
#include "Runtime/GUI/GUIHooks.h"
#include "Runtime/GUI/GUIManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/AssetCollector.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Mono/MonoManager.h"
#include "app-shell/HeadlessDriver.h"
#include "tools/kdata/Kdata.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

// The Boehm collector's count of bytes allocated since start-up.
extern "C" size_t GC_get_total_bytes(void);

namespace
{
double gClock = 0.0;
double VirtualClock()
{
    return gClock;
}

// The bundle: the built-in resources (skin and font) and one scene with the settings screen.
std::string BuildBundle(std::string const& folder)
{
    kdata::Json scene = kdata::Json::array({
        kdata::Json{{"id", 1}, {"class", "MonoScript"},
                    {"fields", {{"m_Name", "SettingsScreen"}, {"m_ClassName", "SettingsScreen"}, {"m_AssemblyIdentifier", "BenchScripts.dll"}}}},
        kdata::Json{{"id", 2}, {"class", "GameObject"},
                    {"fields", {{"m_Name", "Settings"},
                                {"m_Component", kdata::Json::array({kdata::Json{{"first", 4}, {"second", {{"id", 3}}}},
                                                                    kdata::Json{{"first", 114}, {"second", {{"id", 4}}}}})}}}},
        kdata::Json{{"id", 3}, {"class", "Transform"}, {"fields", {{"m_GameObject", {{"id", 2}}}}}},
        kdata::Json{{"id", 4}, {"class", "MonoBehaviour"}, {"script", {{"class", "SettingsScreen"}, {"assembly", "BenchScripts.dll"}}},
                    {"fields", {{"m_GameObject", {{"id", 2}}}, {"m_Enabled", true}, {"m_Script", {{"id", 1}}}}}}});
    kdata::Json description = {{"scripts", {{"assemblies", {"BenchScripts.dll"}}}},
                               {"levels", kdata::Json::array({kdata::Json{{"name", "Settings.scene"}, {"objects", scene}}})}};
    std::string const path = folder + "/settings.json", bundle = folder + "/bundle";
    std::string const text = description.dump();
    kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
    // kdata's own script host lays the behaviour out, in its own process (one managed runtime each)
    std::string const command = "'" KRELO_KDATA_PATH "' bundle '" + path + "' -o '" + bundle + "' --assemblies '" KRELO_MANAGED_DIR "' > /dev/null";
    return std::system(command.c_str()) == 0 ? bundle : std::string();
}

// The headless driver started once and kept: its loop passes load the scene and start the behaviour.
class BenchDriver : public HeadlessDriver
{
public:
    using HeadlessDriver::HeadlessDriver;
    int Run() override { return 0; }
    bool Start()
    {
        TimeManager::SetRealtimeFunction(&VirtualClock);
        InstallShellCallbacks();
        m_Delegate.DidFinishLaunching(m_Line.bundle);
        for (int i = 0; i < 5; i++)
            Pass();
        return GetMonoManager()->GetMonoClass("SettingsScreen", "") != nullptr;
    }
    void Pass()
    {
        gClock += 1.0 / 60.0;
        m_Delegate.Repaint();
    }
};

BenchDriver* StartOnce()
{
    static BenchDriver* driver = [] {
        char folder[] = "/tmp/krelo-bench-gui-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return static_cast<BenchDriver*>(nullptr);
        CommandLine line;
        line.headless = true;
        line.drawEveryFrame = true; // whole frames are measured
        line.bundle = BuildBundle(folder);
        if (line.bundle.empty())
            return static_cast<BenchDriver*>(nullptr);
        // The player process's start, as its main makes it before the start-up stages
        PreparePlayerProcess();
        BenchDriver* started = new BenchDriver(line, InputScript());
        return started->Start() ? started : nullptr;
    }();
    return driver;
}

int ManagedPasses()
{
    MonoClass* screen = GetMonoManager()->GetMonoClass("SettingsScreen", "");
    MonoClassField* field = screen != nullptr ? mono_class_get_field_from_name(screen, "passes") : nullptr;
    int passes = 0;
    if (field != nullptr)
        mono_field_static_get_value(mono_class_vtable(mono_domain_get(), screen), field, &passes);
    return passes;
}

void BM_SettingsScreenGUIFrame(benchmark::State& state)
{
    if (StartOnce() == nullptr)
    {
        state.SkipWithError("the player did not start with the settings screen");
        return;
    }
    GUIManager& gui = GetGUIManager();
    const int passesBefore = ManagedPasses();
    const size_t bytesBefore = GC_get_total_bytes();
    for (auto _ : state)
        gui.Repaint();
    const double frames = static_cast<double>(state.iterations());
    state.counters["managed_bytes_per_frame"] = static_cast<double>(GC_get_total_bytes() - bytesBefore) / frames;
    state.counters["ongui_calls_per_frame"] = static_cast<double>(ManagedPasses() - passesBefore) / frames;
}
BENCHMARK(BM_SettingsScreenGUIFrame)->Unit(benchmark::kMicrosecond);
} // namespace
