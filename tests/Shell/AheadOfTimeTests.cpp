// Course 1 played in this process by the headless driver, with the runtime's compiler watched: with the
// ahead-of-time images that the build makes and kdata bundle ships, the course's frames run compiled
// code of the images only (the runtime compiles none of the game's, the engine's or the base library's
// methods in play, only the wrappers of its own named below, nor at any time a list of the engine's or
// the game's own types); without the images, or with an image that is not its assembly's or not a
// library at all, the runtime refuses what does not fit and the course plays as before, its methods
// compiled on their first calls. The runtime starts once per process, so each case runs in a process of
// its own (as ctest runs every test).

#include "app-shell/CommandLine.h"
#include "app-shell/HeadlessDriver.h"
#include "app-shell/InputScript.h"
#include "Runtime/Audio/AudioOutput.h"
#include "Runtime/Mono/MonoManager.h"
#include "tests/Shell/GameScriptFixture.h"

#include <mono/metadata/profiler.h>

#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <set>

namespace
{
// The frames of the course measured: from its first shot's launch (frame 136) through the ball's roll
// to the pins and their fall, as bench_course measures them.
long const kFirstPlayFrame = 136, kLastPlayFrame = 316;

// What the runtime's compiler gave, by where the code lies (in a loaded image of the data folder, or
// compiled now) and by what was compiled: a method's own code, or one of the runtime's wrappers (its
// bridges to internal calls, to native callers and to reflective invokes, which images of this mode
// leave to the runtime) with the internal calls they stand for.
struct CompiledCode
{
    std::string dataFolder;
    long frame = -1;
    long fromImages = 0;
    // Methods' own code compiled: the game's, and any in the course's frames.
    long gameCompiled = 0;
    std::vector<std::string> methodsCompiledInPlay;
    // Wrappers compiled in the course's frames.
    std::vector<std::string> wrappersCompiledInPlay;
    // Methods of lists of the engine's or the game's own types compiled at any time.
    std::vector<std::string> ownListsCompiled;
    // The engine's internal calls whose bridge was compiled after the course's first frame (the runtime
    // reports a bridge made before again at each later first call: only new code counts).
    std::vector<std::string> bridgesCompiledInPlay;
    std::set<void*> codeReported;
};
CompiledCode gCode;

void NoteCode(MonoProfiler*, MonoMethod* method, MonoJitInfo* info)
{
    Dl_info where;
    if (dladdr(mono_jit_info_get_code_start(info), &where) != 0 && where.dli_fname != nullptr &&
        std::string(where.dli_fname).rfind(gCode.dataFolder, 0) == 0)
    {
        gCode.fromImages++;
        return;
    }
    bool const fresh = gCode.codeReported.insert(mono_jit_info_get_code_start(info)).second;
    char* name = mono_method_full_name(method, 1);
    std::string const text = name != nullptr ? name : "?";
    mono_free(name);
    UInt32 implementation = 0;
    mono_method_get_flags(method, &implementation);
    char const* const assembly = mono_image_get_name(mono_class_get_image(mono_method_get_class(method)));
    if (fresh && gCode.frame >= 1 && (implementation & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) != 0 &&
        std::strcmp(assembly, "KreloEngine") == 0)
        gCode.bridgesCompiledInPlay.push_back(std::to_string(gCode.frame) + " " + text);
    bool const wrapper = text.rfind("(wrapper ", 0) == 0 || (implementation & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) != 0;
    if (!wrapper && std::strcmp(mono_image_get_name(mono_class_get_image(mono_method_get_class(method))), "KreloGame") == 0)
        gCode.gameCompiled++;
    if (!wrapper && text.rfind("System.Collections.Generic.List`1", 0) == 0 &&
        (text.find("<KreloEngine.") != std::string::npos || text.find("<MeshCombineUtility") != std::string::npos))
        gCode.ownListsCompiled.push_back(text);
    if (gCode.frame >= kFirstPlayFrame)
        (wrapper ? gCode.wrappersCompiledInPlay : gCode.methodsCompiledInPlay).push_back(std::to_string(gCode.frame) + " " + text);
}

// Whether the process maps the file itself (a line of its memory map naming exactly it).
bool IsMappedByName(std::string const& path)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.size() > path.size() && line.compare(line.size() - path.size(), path.size(), path) == 0 &&
            line[line.size() - path.size() - 1] == ' ')
            return true;
    return false;
}

// How the data folder's images are changed before the run.
enum class Images
{
    kAsBuilt,
    kNone,
    kAnotherAssemblys,
    kNotALibrary,
    kCutInHalf
};

struct ImageCase
{
    char const* name;
    Images images;
    // The frames played: through the measured ones, or the course's start only.
    long frames;
};

void PrintTo(ImageCase const& c, std::ostream* out)
{
    *out << c.name;
}

class AheadOfTimeTest : public ::testing::TestWithParam<ImageCase>
{
protected:
    std::string Data() const { return folder.File("bundle") + "/Data"; }

    TempFolder folder;
    TempFolder prefs;
};

TEST_P(AheadOfTimeTest, TheCoursePlaysOnWhatTheRuntimeAcceptsOfItsImages)
{
    if (IsMonoStarted())
        GTEST_SKIP() << "the runtime starts once per process: run each case alone";
    ImageCase const& c = GetParam();
    // 1. Course 1's bundle, its images changed as the case asks.
    ASSERT_NO_FATAL_FAILURE(CopyCourseBundle("course01", folder.File("bundle")));
    std::vector<std::string> const images = {"mscorlib.dll.so", "KreloEngine.dll.so", "KreloGame.dll.so",
                                             "KreloScript.Lang.dll.so", "KreloDomainLoad.exe.so"};
    for (std::string const& image : images)
        ASSERT_TRUE(std::filesystem::exists(Data() + "/" + image)) << image;
    std::string const game = Data() + "/KreloGame.dll.so";
    if (c.images == Images::kNone)
    {
        for (std::string const& image : images)
            std::filesystem::remove(Data() + "/" + image);
        std::filesystem::remove(Data() + "/mscorlib.dll");
    }
    else if (c.images == Images::kAnotherAssemblys)
    {
        std::filesystem::remove(game);
        std::filesystem::copy_file(Data() + "/KreloEngine.dll.so", game);
    }
    else if (c.images == Images::kNotALibrary)
    {
        std::filesystem::remove(game);
        kdata::WriteBinaryFile(game, std::vector<UInt8>(4096, 0x7f));
    }
    else if (c.images == Images::kCutInHalf)
    {
        std::vector<UInt8> const image = kdata::ReadBinaryFile(game);
        std::filesystem::remove(game);
        kdata::WriteBinaryFile(game, std::vector<UInt8>(image.begin(), image.begin() + image.size() / 2));
    }

    // 2. The player in this process on it, with the course's input script, the compiler watched.
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Load(KRELO_SOURCE_ROOT "/game/content/course01-input.txt", &error)) << error;
    setenv("KRELO_PREFS_DIR", prefs.Path().c_str(), 1);
    gCode.dataFolder = std::filesystem::canonical(Data()).string() + "/";
    PreparePlayerProcess();
    SetAudioOutputKind(AudioOutputKind::kLoopback);
    mono_profiler_set_jit_done_callback(mono_profiler_create(nullptr), &NoteCode);
    CommandLine line;
    line.headless = true;
    line.bundle = folder.File("bundle");
    line.frames = -1;
    HeadlessDriver driver(line, script);
    driver.Start();
    for (gCode.frame = 0; gCode.frame < c.frames; gCode.frame++)
        ASSERT_TRUE(driver.Frame(gCode.frame)) << "the input script quit at frame " << gCode.frame;
    EXPECT_EQ(0, driver.Finish());

    // 3. What ran: the images' code where they fit, compiled code where they do not.
    std::string const methods = ::testing::PrintToString(gCode.methodsCompiledInPlay);
    switch (c.images)
    {
    case Images::kAsBuilt:
        EXPECT_GT(gCode.fromImages, 500);
        EXPECT_EQ(0, gCode.gameCompiled);
        EXPECT_EQ(0u, gCode.methodsCompiledInPlay.size()) << methods;
        // The lists of their own value types that the engine's and the game's code makes come with their
        // images (the game's combiner's instances, the GUI's id lists, the events' key names).
        EXPECT_EQ(0u, gCode.ownListsCompiled.size()) << ::testing::PrintToString(gCode.ownListsCompiled);
        // The wrappers the course's frames are the first to need: its coroutines' steps, two internal
        // calls and one invoke.
        EXPECT_LE(gCode.wrappersCompiledInPlay.size(), 12u) << ::testing::PrintToString(gCode.wrappersCompiledInPlay);
        // The base library is the data folder's, opened from the bytes its check read: the runtime never
        // maps the file by name.
        EXPECT_EQ(gCode.dataFolder + "mscorlib.dll", mono_image_get_filename(mono_get_corlib()));
        EXPECT_FALSE(IsMappedByName(gCode.dataFolder + "mscorlib.dll"));
        // Every engine internal call the scripts reach has its bridge from the load: the course's rays,
        // its GUI's calls and the rest compile none as they are first made (the base library's own, as
        // its number formatting's, stay with their first calls).
        EXPECT_EQ(0u, gCode.bridgesCompiledInPlay.size()) << ::testing::PrintToString(gCode.bridgesCompiledInPlay);
        break;
    case Images::kNone:
        EXPECT_EQ(0, gCode.fromImages);
        EXPECT_GT(gCode.gameCompiled, 100);
        break;
    case Images::kAnotherAssemblys:
    case Images::kNotALibrary:
    case Images::kCutInHalf:
        // The engine's and the base library's images serve; the game's methods are compiled.
        EXPECT_GT(gCode.fromImages, 500);
        EXPECT_GT(gCode.gameCompiled, 100);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Images, AheadOfTimeTest,
                         ::testing::Values(ImageCase{"AsBuilt", Images::kAsBuilt, kLastPlayFrame + 1},
                                           ImageCase{"None", Images::kNone, 60},
                                           ImageCase{"AnotherAssemblys", Images::kAnotherAssemblys, 60},
                                           ImageCase{"NotALibrary", Images::kNotALibrary, 60},
                                           ImageCase{"CutInHalf", Images::kCutInHalf, 60}),
                         [](::testing::TestParamInfo<ImageCase> const& info) { return std::string(info.param.name); });
} // namespace
