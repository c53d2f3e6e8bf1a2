// The immediate-mode GUI's repaint on the software GL driver: one pass of 50 labels (text through the
// text mesh cache, in a DejaVu Sans font built by kdata) and 20 boxes with a nine-slice background, as a
// steady frame draws them. Reported per frame: the time, the GL calls, the cache's hit rate, and heap
// allocations (all, and the engine's own outside the driver's calls).

#include "bench/BenchGLSupport.h"
#include "bench/BenchSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/UTF8.h"
#include "tools/kdata/Kdata.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
int const kLabels = 50, kBoxes = 20;

// ---- The driver's calls bracketed, so allocations inside them count apart from the engine's ----
GLESFunctions const* gRealGL = nullptr;

template <class Slot, Slot GLESFunctions::*Member> struct BracketedCall;
template <class R, class... A, R (*GLESFunctions::*Member)(A...)> struct BracketedCall<R (*)(A...), Member>
{
    static R Call(A... a)
    {
        EnterDriver();
        if constexpr (std::is_void_v<R>)
        {
            (gRealGL->*Member)(a...);
            LeaveDriver();
        }
        else
        {
            R result = (gRealGL->*Member)(a...);
            LeaveDriver();
            return result;
        }
    }
};

GLESFunctions MakeBracketedTable()
{
    GLESFunctions table;
#define KRELO_BRACKETED_ENTRY(name) table.name = &BracketedCall<decltype(GLESFunctions::name), &GLESFunctions::name>::Call;
    KRELO_GLES_ALL_FUNCTIONS(KRELO_BRACKETED_ENTRY)
#undef KRELO_BRACKETED_ENTRY
    return table;
}

// ---- The scene: a built font, a box background, the labels' texts, a time manager for the frame count ----
struct GUIScene
{
    std::unique_ptr<PathNamePersistentManager> manager;
    Font* font = nullptr;
    Texture2D* background = nullptr;
    TimeManager* time = nullptr;
    GUIStyle label, box;
    std::vector<std::vector<UInt16>> texts;
};

GUIScene* MakeScene()
{
    if (!StartRenderingWithDeviceOnce())
        return nullptr;
    GUIScene* scene = new GUIScene;
    kdata::FontBuildOptions options;
    options.fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    options.pixelSize = 14;
    options.characters = kdata::ParseCharacterList(kdata::DefaultFontCharacters());
    std::vector<UInt8> const file = kdata::BuildDataFile(kdata::BuildFontDescription(options));
    scene->manager.reset(new PathNamePersistentManager(0, 2));
    scene->manager->LoadMemoryStream("gui.data", file.data(), file.size(), MemoryStreamOptions());
    scene->manager->LoadFileCompletely("gui.data", nullptr, -1);
    std::set<SInt32> loaded;
    scene->manager->GetLoadedObjectIDsAtPath("gui.data", &loaded);
    for (SInt32 id : loaded)
        if (Font* font = dynamic_cast<Font*>(Object::IDToPointer(id)))
            scene->font = font;
    if (scene->font == nullptr)
        return nullptr;

    // A 16 x 16 background with a 4-pixel frame.
    scene->background = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    scene->background->InitTexture(16, 16, kTexFormatRGBA32, 0, 1);
    UInt8* pixels = scene->background->GetRawImageData();
    for (int i = 0; i < 16 * 16; ++i)
    {
        bool const frame = i % 16 < 4 || i % 16 >= 12 || i / 16 < 4 || i / 16 >= 12;
        UInt8 const rgba[4] = {UInt8(frame ? 40 : 90), UInt8(frame ? 40 : 90), UInt8(frame ? 60 : 120), 220};
        std::copy(rgba, rgba + 4, pixels + 4 * i);
    }
    scene->background->UpdateImageDataDontTouchMipmap();

    scene->time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
    GetManagerContext().m_Managers[ManagerContext::kTimeManager] = scene->time;

    scene->label.m_Font = scene->font;
    scene->label.m_Normal.m_TextColor = ColorRGBAf(1, 1, 1, 1);
    scene->box.m_Font = scene->font;
    scene->box.m_Normal.m_Background = scene->background;
    scene->box.m_Border.m_Left = scene->box.m_Border.m_Right = scene->box.m_Border.m_Top = scene->box.m_Border.m_Bottom = 4;
    for (int i = 0; i < kLabels; ++i)
    {
        std::vector<UInt16> units;
        ConvertUTF8toUTF16("Label " + std::to_string(i) + ": score " + std::to_string(1000 + 37 * i), units);
        scene->texts.push_back(units);
    }
    return scene;
}

// One repaint pass: the boxes behind, the labels over them; then the frame's end as the player has it
// (the driver finishes the frame, presenting recycles the dynamic buffer's blocks) and the cache's ageing.
void Repaint(GUIScene& scene)
{
    GetGfxDevice().Clear(true, true, ColorRGBAf(0, 0, 0, 1).GetPtr(), 1.0f);
    InputEvent event;
    event.Init();
    event.type = GUIClip::kRepaint;
    GUIClip::Begin(event, GUIClip::kRepaint);
    for (int i = 0; i < kBoxes; ++i)
        scene.box.Draw(Rectf(float(10 + (i % 4) * 76), float(10 + (i / 4) * 92), 70, 86), UTF16String(), nullptr, false,
                       false, false, false);
    for (int i = 0; i < kLabels; ++i)
    {
        std::vector<UInt16> const& text = scene.texts[size_t(i)];
        scene.label.Draw(Rectf(float(12 + (i % 2) * 150), float(8 + (i / 2) * 18), 150, 18),
                         UTF16String(text.data(), int(text.size())), nullptr, false, false, false, false);
    }
    GUIClip::End(GUIClip::kRepaint);
    g_GL->Finish();
    GetGfxDevice().PresentFrame();
    scene.time->Update();
    TextMeshGenerator2::GarbageCollect();
}

void BM_GUIRepaintLabelsAndBoxes(benchmark::State& state)
{
    static GUIScene* scene = MakeScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no headless GL context or no font");
        return;
    }
    // Our table calls the counting one, which calls the driver.
    static GLESFunctions const bracketed = MakeBracketedTable();
    SetGLCallCounting(true);
    gRealGL = g_GL;
    g_GL = &bracketed;
    MarkEngineThread();
    // Warm: the first pass makes the cache's entries and the GUI's materials.
    Repaint(*scene);
    Repaint(*scene);
    TextMeshGenerator2::ResetCacheCounts();
    ResetGLCallCounts();
    long allocations = 0, engineAllocations = 0;
    for (auto _ : state)
    {
        long const allStart = AllocationCount(), engineStart = EngineAllocationCount();
        Repaint(*scene);
        allocations += AllocationCount() - allStart;
        engineAllocations += EngineAllocationCount() - engineStart;
    }
    double const frames = double(state.iterations());
    TextMeshGenerator2::CacheCounts const counts = TextMeshGenerator2::GetCacheCounts();
    state.counters["gl_calls"] = double(GetGLCallCount()) / frames;
    state.counters["cache_hit_rate"] = double(counts.hits) / double(counts.hits + counts.misses);
    state.counters["cache_lookups"] = double(counts.hits + counts.misses) / frames;
    state.counters["allocations"] = double(allocations) / frames;
    state.counters["engine_allocations"] = double(engineAllocations) / frames;
    g_GL = gRealGL;
    SetGLCallCounting(false);
}
BENCHMARK(BM_GUIRepaintLabelsAndBoxes)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
