#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Serialize/NamedObject.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/File.h"
#include "tests/Serialize/DataFileTestUtility.h"
#include "tools/kdata/Kdata.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <set>

using kdata::Json;

namespace
{
void StartUp()
{
    static bool const done = [] {
        StartEngine(EngineStart{{&kdata::RegisterWrittenClasses}, {}});
        return true;
    }();
    (void)done;
}

// The benchmark's files, removed at exit.
std::string const& Folder()
{
    static TempFolder const folder;
    return folder.Path();
}

// count small objects: text assets and game objects, alternately.
std::string SmallObjectsFile(int count)
{
    std::string path = Folder() + "/small" + std::to_string(count);
    if (std::filesystem::exists(path))
        return path;
    Json objects = Json::array();
    for (int i = 1; i <= count; i++)
    {
        if (i % 2 != 0)
            objects.push_back({{"id", i}, {"class", "TextAsset"}, {"fields", {{"m_Name", "text" + std::to_string(i)}, {"m_Script", "a few words"}}}});
        else
            objects.push_back({{"id", i}, {"class", "GameObject"}, {"fields", {{"m_Name", "object" + std::to_string(i)}}}});
    }
    kdata::WriteBinaryFile(path, kdata::BuildDataFile(Json::object({{"objects", objects}})));
    return path;
}

// About 50 MiB: text assets of 24 KiB of text each, plus small ones between them.
std::string LargeFile()
{
    std::string path = Folder() + "/large";
    if (std::filesystem::exists(path))
        return path;
    std::string text(24 * 1024, 'x');
    Json objects = Json::array();
    for (int i = 1; i <= 2 * 2150; i++)
    {
        if (i % 2 != 0)
            objects.push_back({{"id", i}, {"class", "TextAsset"}, {"fields", {{"m_Name", "big" + std::to_string(i)}, {"m_Script", text}}}});
        else
            objects.push_back({{"id", i}, {"class", "TagManager"}});
    }
    kdata::WriteBinaryFile(path, kdata::BuildDataFile(Json::object({{"objects", objects}})));
    return path;
}

void DestroyLoaded(PersistentManager& manager, std::string const& path)
{
    std::set<SInt32> loaded;
    manager.GetLoadedObjectIDsAtPath(path, &loaded);
    for (SInt32 id : loaded)
        delete Object::IDToPointer(id);
}

// Each iteration loads the whole file with a fresh manager; the objects are destroyed untimed.
void LoadCompletelyEachIteration(benchmark::State& state, std::string const& path)
{
    for (auto _ : state)
    {
        PathNamePersistentManager manager(0, 2);
        manager.LoadFileCompletely(path, nullptr, -1);
        state.PauseTiming();
        DestroyLoaded(manager, path);
        state.ResumeTiming();
    }
}

void BM_LoadFileCompletely(benchmark::State& state)
{
    StartUp();
    LoadCompletelyEachIteration(state, SmallObjectsFile(static_cast<int>(state.range(0))));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadFileCompletely)->Arg(10000)->Unit(benchmark::kMillisecond);

// One object of an open file read on demand (a persistent pointer resolved).
void BM_ReadObjectOnDemand(benchmark::State& state)
{
    StartUp();
    std::string path = LargeFile();
    PathNamePersistentManager manager(0, 2);
    SInt32 id = manager.GetInstanceIDFromPathAndFileID(path, 2151);
    for (auto _ : state)
    {
        Object* object = manager.ReadObject(id);
        benchmark::DoNotOptimize(object);
        delete object;
    }
}
BENCHMARK(BM_ReadObjectOnDemand)->Unit(benchmark::kMicrosecond);

// The same, opening the large file first (header and metadata of 4300 objects).
void BM_OpenAndReadOneObject(benchmark::State& state)
{
    StartUp();
    std::string path = LargeFile();
    for (auto _ : state)
    {
        PathNamePersistentManager manager(0, 2);
        Object* object = manager.ReadObject(manager.GetInstanceIDFromPathAndFileID(path, 2151));
        benchmark::DoNotOptimize(object);
        delete object;
    }
}
BENCHMARK(BM_OpenAndReadOneObject)->Unit(benchmark::kMicrosecond);

// A level of count objects: game objects with their transforms, in groups of ten under a root.
std::string LevelFile(int count)
{
    std::string path = Folder() + "/level" + std::to_string(count);
    if (std::filesystem::exists(path))
        return path;
    Json objects = Json::array();
    int const group = 10;
    for (int first = 1; first + 2 * group - 1 <= count; first += 2 * group)
    {
        int rootTransform = first + 1;
        Json children = Json::array();
        for (int k = 1; k < group; k++)
            children.push_back({{"file", 0}, {"id", rootTransform + 2 * k}});
        for (int k = 0; k < group; k++)
        {
            int gameObject = first + 2 * k, transform = gameObject + 1;
            objects.push_back({{"id", gameObject}, {"class", "GameObject"},
                               {"fields", {{"m_Name", "object" + std::to_string(gameObject)},
                                           {"m_Component", Json::array({{{"first", 4}, {"second", {{"file", 0}, {"id", transform}}}}})}}}});
            Json fields = {{"m_GameObject", {{"file", 0}, {"id", gameObject}}},
                           {"m_LocalPosition", {{"x", k}, {"y", 0.5}, {"z", -1}}}};
            if (k == 0)
                fields["m_Children"] = children;
            else
                fields["m_Father"] = {{"file", 0}, {"id", rootTransform}};
            objects.push_back({{"id", transform}, {"class", "Transform"}, {"fields", fields}});
        }
    }
    kdata::WriteBinaryFile(path, kdata::BuildDataFile(Json::object({{"objects", objects}})));
    return path;
}

// Loading a level: every object read, its references resolved and awoken. The time per object
// should stay flat from 1,000 to 100,000 objects.
void BM_LoadLevel(benchmark::State& state)
{
    StartUp();
    int count = static_cast<int>(state.range(0));
    LoadCompletelyEachIteration(state, LevelFile(count));
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["per object"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadLevel)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// kdata dump: the file decoded by its stored trees and printed as JSON text.
void BM_DumpLargeFile(benchmark::State& state)
{
    StartUp();
    std::vector<UInt8> bytes = kdata::ReadBinaryFile(LargeFile());
    for (auto _ : state)
    {
        std::string text = kdata::DumpDataFile(bytes, "large").dump(2);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
    state.counters["file MiB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
}
// Three dumps for a steady figure; the smoke run (ctest's, KRELO_BENCH_SMOKE set) dumps once.
BENCHMARK(BM_DumpLargeFile)->Unit(benchmark::kMillisecond)->Iterations(std::getenv("KRELO_BENCH_SMOKE") != nullptr ? 1 : 3);
} // namespace
