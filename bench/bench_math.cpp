/*
 * Times the math library's radix sort against std::sort, its triangle stripper on a regular grid,
 * and its matrix composition and product. The sort benchmarks share a million pseudo-random keys,
 * made once by Keys() from float bits, so their rates compare directly. The radix sorter reports
 * ranks and leaves the keys alone, while std::sort needs a copy to reorder. Results go through
 * DoNotOptimize so that the compiler keeps the work.
 */
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/RadixSort.h"
#include "Runtime/Math/TriStripper.h"

namespace
{
const UInt32 kSortCount = 1000000;

// The fixed seed gives the same values in every run, so timings of different runs compare; seeds 1
// and 2 give the two unrelated sets of the reuse benchmark.
std::vector<float> RandomFloats(UInt32 count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1000.0f, 1000.0f);
    std::vector<float> values(count);
    for (float& v : values)
        v = dist(rng);
    return values;
}

// Maps float bits to unsigned keys in the same order as the floats.
std::vector<UInt32> FloatKeys(const std::vector<float>& values)
{
    std::vector<UInt32> keys(values.size());
    for (size_t i = 0; i < values.size(); ++i)
    {
        UInt32 bits;
        // Copies the bits, since reading a float through a UInt32 pointer would break the aliasing
        // rules.
        std::memcpy(&bits, &values[i], 4);
        // The bits of negative floats grow with their magnitude, so all are flipped to reverse the
        // order; the others only get the top bit set, which puts them above the negatives. -2.0f
        // (0xC0000000) becomes 0x3FFFFFFF, -1.0f (0xBF800000) 0x407FFFFF and 1.0f (0x3F800000)
        // 0xBF800000.
        keys[i] = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
    }
    return keys;
}

const std::vector<UInt32>& Keys()
{
    static const std::vector<UInt32> keys = FloatKeys(RandomFloats(kSortCount, 1));
    return keys;
}

// A fresh sorter per sort: allocation of the rank arrays included, no order kept from a previous call.
void BM_RadixSorter_1M(benchmark::State& state)
{
    const std::vector<UInt32>& keys = Keys();
    for (auto _ : state)
    {
        RadixSorter sorter;
        benchmark::DoNotOptimize(sorter.Sort(keys.data(), kSortCount, false).GetRanks());
    }
    state.SetItemsProcessed(state.iterations() * kSortCount);
}
BENCHMARK(BM_RadixSorter_1M)->Unit(benchmark::kMillisecond);

// The same sorter on two key sets in turn: each sort starts from the other set's order.
void BM_RadixSorter_1M_Reused(benchmark::State& state)
{
    const std::vector<UInt32>& a = Keys();
    static const std::vector<UInt32> b = FloatKeys(RandomFloats(kSortCount, 2));
    RadixSorter sorter;
    bool flip = false;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(sorter.Sort((flip ? b : a).data(), kSortCount, false).GetRanks());
        flip = !flip;
    }
    state.SetItemsProcessed(state.iterations() * kSortCount);
}
BENCHMARK(BM_RadixSorter_1M_Reused)->Unit(benchmark::kMillisecond);

// std::sort of a copy of the same keys (the copy is part of each iteration).
void BM_StdSort_1M(benchmark::State& state)
{
    const std::vector<UInt32>& keys = Keys();
    std::vector<UInt32> work(kSortCount);
    for (auto _ : state)
    {
        // Without a fresh copy every sort after the first would get sorted input.
        std::copy(keys.begin(), keys.end(), work.begin());
        std::sort(work.begin(), work.end());
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * kSortCount);
}
BENCHMARK(BM_StdSort_1M)->Unit(benchmark::kMillisecond);

// A grid of 100 x 100 quads: 20,000 triangles.
void BM_Stripify_Grid20k(benchmark::State& state)
{
    const int w = 100, h = 100;
    std::vector<UInt32> mesh;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Each row has w + 1 = 101 vertices. For x = 0, y = 1 the corners are a = 101, b =
            // 102, c = 202, d = 203; the triangles (a, b, c) and (b, d, c) share the edge b-c and
            // wind the same way.
            const UInt32 a = UInt32(y * (w + 1) + x), b = a + 1, c = a + UInt32(w + 1), d = c + 1;
            mesh.insert(mesh.end(), {a, b, c, b, d, c});
        }
    std::vector<UInt32> strip;
    for (auto _ : state)
    {
        Stripify(mesh.data(), int(mesh.size()), &strip);
        benchmark::DoNotOptimize(strip.data());
    }
    state.counters["strip_indices"] = double(strip.size());
    state.SetItemsProcessed(state.iterations() * (mesh.size() / 3));
}
BENCHMARK(BM_Stripify_Grid20k)->Unit(benchmark::kMillisecond);

void BM_Matrix4x4Multiply(benchmark::State& state)
{
    Matrix4x4f a, b;
    a.SetTRS(Vector3f(1, 2, 3), Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)), Vector3f(1, 2, 1));
    b.SetPerspective(60, 1.5f, 0.3f, 1000);
    for (auto _ : state)
    {
        // Tells the compiler that a and b may have changed, so the product can't be folded or
        // moved out of the loop.
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        Matrix4x4f c = a * b;
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_Matrix4x4Multiply);

void BM_SetTRS(benchmark::State& state)
{
    Vector3f pos(1, 2, 3), scale(2, 1, 0.5f);
    Quaternionf rot = Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    Matrix4x4f m;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(pos);
        benchmark::DoNotOptimize(rot);
        m.SetTRS(pos, rot, scale);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_SetTRS);

// Local-to-world of a parent and child: two TRS compositions and a product.
void BM_TRSChain(benchmark::State& state)
{
    Vector3f pos(1, 2, 3), scale(2, 1, 0.5f);
    Quaternionf rot = Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(pos);
        benchmark::DoNotOptimize(rot);
        Matrix4x4f parent, child;
        parent.SetTRS(pos, rot, scale);
        // Scale and position trade places, so the child's matrix differs from the parent's without
        // further inputs.
        child.SetTRS(scale, rot, pos);
        Matrix4x4f world = parent * child;
        benchmark::DoNotOptimize(world);
    }
}
BENCHMARK(BM_TRSChain);
} // namespace
