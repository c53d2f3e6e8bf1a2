// The web stream container's file table as a download delivers it: the work over the whole download
// should grow linearly with the table, however many blocks and levels it arrives in.

#include "Runtime/Export/KreloWebStream.h"
#include "Runtime/Export/KreloWebStreamWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>

namespace
{
void PutBigEndian(std::vector<UInt8>& out, SInt32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(UInt8(UInt32(value) >> shift));
}

// count empty-named empty entries under 100 levels that complete one after another.
std::vector<UInt8> const& EmptyEntriesContainer(int count)
{
    static std::map<int, std::vector<UInt8>> made;
    std::vector<UInt8>& bytes = made[count];
    if (!bytes.empty())
        return bytes;
    std::vector<UInt8> body;
    PutBigEndian(body, count);
    for (int i = 0; i < count; i++)
    {
        body.push_back(0);
        PutBigEndian(body, 0);
        PutBigEndian(body, 0);
    }
    std::vector<std::pair<SInt32, SInt32>> levels;
    for (int level = 1; level <= 100; level++)
        levels.push_back({0, SInt32(body.size() * size_t(level) / 100)});
    WriteKreloWebStreamBody(body, levels, WebStreamWriteOptions(), bytes);
    return bytes;
}

void BM_WebStreamFileTable(benchmark::State& state)
{
    int count = static_cast<int>(state.range(0));
    std::vector<UInt8> const& bytes = EmptyEntriesContainer(count);
    size_t const block = 256;
    for (auto _ : state)
    {
        KreloWebStream* stream = new KreloWebStream();
        stream->Retain();
        for (size_t size = block; size < bytes.size(); size += block)
            stream->UpdateProgress(bytes.data(), size, false);
        stream->UpdateProgress(bytes.data(), bytes.size(), true);
        benchmark::DoNotOptimize(stream->GetLevelsLoaded());
        stream->Release();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["per entry"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["container bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_WebStreamFileTable)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
} // namespace
