// Streamed and tolerant reading of large arrays, against memcpy of the same bytes, and type-tree
// generation of a large class.

#include "Runtime/Serialize/TransferFunctions/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/MemoryCacherRead.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// 16,777,216 bytes, which makes 4,194,304 floats or 16,777,216 UInt8 values.
size_t const kBytes = 16 * 1024 * 1024;

// One Transfer describes the field for writing and for both readers. The name m_Values matters to
// the tolerant reader, which has to find the array in a stored layout that calls it m_Samples.
template<class T>
struct ArrayHolder
{
    std::vector<T> values;
    static char const* GetTypeString() { return "ArrayHolder"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(values, "m_Values");
    }
};

// The older layout of the same data: a version field first, the array under its old name.
struct OldArrayHolder
{
    int version = 1;
    std::vector<float> values;
    // The same type string as ArrayHolder, so the stored data passes for an earlier form of that
    // type and the differences lie in its fields alone.
    static char const* GetTypeString() { return "ArrayHolder"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(version, "m_Version");
        transfer.Transfer(values, "m_Samples");
    }
};

// Serializes the object into a fresh byte vector, starting at offset 0. End closes the cached
// writer before the bytes are handed back, and callers take the stored size from the vector, since
// it holds the array's framing as well as its values.
template<class T>
std::vector<UInt8> Write(T& object)
{
    std::vector<UInt8> bytes;
    MemoryCacher cache(bytes);
    StreamedBinaryWrite<false> writer;
    writer.GetCachedWriter().InitWrite(cache, 0);
    writer.Transfer(object, "Base");
    writer.GetCachedWriter().End();
    return bytes;
}

template<class T>
void StreamedRead(benchmark::State& state)
{
    ArrayHolder<T> source;
    source.values.resize(kBytes / sizeof(T));
    // The values vary with the index. Every float is exact, as the indexes stay below 2^24; UInt8
    // wraps, so index 300 stores 44.
    for (size_t i = 0; i < source.values.size(); i++)
        source.values[i] = static_cast<T>(i);
    std::vector<UInt8> bytes = Write(source);
    MemoryCacherRead cache(bytes.data(), static_cast<int>(bytes.size()));
    // Lives across iterations, so its storage can be reused and later reads need not pay for a new
    // allocation.
    ArrayHolder<T> target;
    for (auto _ : state)
    {
        StreamedBinaryRead<false> reader;
        reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(bytes.size()));
        reader.Transfer(target, "Base");
        reader.GetCachedReader().End();
        // Exposing the pointer and then clobbering memory makes the compiler treat the array as
        // observed, so the writes into it can't be dropped.
        benchmark::DoNotOptimize(target.values.data());
        benchmark::ClobberMemory();
    }
    // Counts the array's payload and not bytes.size(), which keeps the rate directly comparable
    // with the memcpy benchmark.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}

void BM_StreamedReadVectorFloat16MiB(benchmark::State& state) { StreamedRead<float>(state); }
void BM_StreamedReadVectorUInt8_16MiB(benchmark::State& state) { StreamedRead<UInt8>(state); }

void BM_Memcpy16MiB(benchmark::State& state)
{
    // Filling the source with ones and zeroing the target touches both buffers before timing, so
    // first-use page faults stay out of the loop.
    std::vector<UInt8> source(kBytes, 1);
    std::vector<UInt8> target(kBytes);
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), kBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}

// Reads bytes written by OldArrayHolder into an ArrayHolder. The reader is given the stored type
// tree, and the registered name conversion lets the request for m_Values be met by m_Samples,
// which lies behind the version field.
void BM_SafeReadVectorFloatOldLayout16MiB(benchmark::State& state)
{
    // A static initializer runs once however often the function is entered, and it comes before
    // the first read, which relies on the conversion.
    static bool registered = [] {
        SafeBinaryRead::RegisterAllowNameConversion("ArrayHolder", "m_Samples", "m_Values");
        return true;
    }();
    (void)registered;
    OldArrayHolder source;
    source.values.resize(kBytes / sizeof(float), 0.5f);
    std::vector<UInt8> bytes = Write(source);
    TypeTree stored;
    {
        // The tree must describe exactly what Write stored, so it's generated from the same source
        // object through the same Transfer.
        ProxyTransfer proxy(stored, 0, nullptr, 0);
        proxy.Transfer(source, "Base");
    }
    MemoryCacherRead cache(bytes.data(), static_cast<int>(bytes.size()));
    ArrayHolder<float> target;
    for (auto _ : state)
    {
        SafeBinaryRead reader;
        reader.Init(stored, 0, static_cast<int>(bytes.size()), nullptr, 0);
        reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(bytes.size()));
        reader.TransferWithTypeString(target, "Base", "ArrayHolder", 0);
        reader.GetCachedReader().End();
        benchmark::DoNotOptimize(target.values.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}

// A class of 32 records of mixed fields, each with a string, a vector and a nested pair.
struct Record
{
    int id = 0;
    float weight = 0;
    bool enabled = false;
    std::string name;
    std::vector<float> samples;
    std::pair<int, std::string> tag;
    static char const* GetTypeString() { return "Record"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "m_ID");
        transfer.Transfer(weight, "m_Weight");
        transfer.Transfer(enabled, "m_Enabled");
        // The fields so far take 4 + 4 + 1 = 9 bytes; aligning after the one-byte bool keeps the
        // string from starting at an odd offset.
        transfer.Align();
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(samples, "m_Samples");
        transfer.Transfer(tag, "m_Tag");
    }
};

struct LargeClass
{
    Record records[32];
    static char const* GetTypeString() { return "LargeClass"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // One distinct name per record, in index order; the count has to stay equal to the size of
        // records, because the loop below indexes both.
        static char const* const names[32] = {
            "r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15",
            "r16", "r17", "r18", "r19", "r20", "r21", "r22", "r23", "r24", "r25", "r26", "r27", "r28", "r29", "r30", "r31"};
        for (int i = 0; i < 32; i++)
            transfer.Transfer(records[i], names[i]);
    }
};

void BM_TypeTreeGenerationLargeClass(benchmark::State& state)
{
    LargeClass object;
    for (auto _ : state)
    {
        // A new tree per iteration, so generation starts from nothing; the tree's destruction
        // falls inside the timing too.
        TypeTree tree;
        ProxyTransfer proxy(tree, 0, &object, static_cast<int>(sizeof(object)));
        proxy.Transfer(object, "Base");
        benchmark::DoNotOptimize(tree.m_Children.size());
    }
}

void BM_TypeTreeCompareLargeClass(benchmark::State& state)
{
    LargeClass object;
    // Two separate trees of the same class: with no difference to stop at, the comparison has to
    // go through the whole structure.
    TypeTree a, b;
    ProxyTransfer(a, 0, nullptr, 0).Transfer(object, "Base");
    ProxyTransfer(b, 0, nullptr, 0).Transfer(object, "Base");
    for (auto _ : state)
        benchmark::DoNotOptimize(IsStreamedBinaryCompatbile(a, b));
}
} // namespace

// Benchmarks run in the order of registration, so the memcpy baseline is reported ahead of the
// reads compared with it.
BENCHMARK(BM_Memcpy16MiB);
BENCHMARK(BM_StreamedReadVectorFloat16MiB);
BENCHMARK(BM_StreamedReadVectorUInt8_16MiB);
BENCHMARK(BM_SafeReadVectorFloatOldLayout16MiB);
BENCHMARK(BM_TypeTreeGenerationLargeClass);
BENCHMARK(BM_TypeTreeCompareLargeClass);
