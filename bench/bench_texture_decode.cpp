// Compressed texture decoding and atlas layout: DXT1 and PVRTC 4- and 2-bit levels of 1024 x 1024 decoded to
// RGBA32 (megapixels per second), and the layout of 256 textures of mixed sizes.

#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "Platform/PVRTC/PVRTCDecompress.h"
#include "Runtime/Graphics/Image/ImageDecompression.h"
#include "Runtime/Graphics/Image/TextureAtlasLayout.h"

namespace
{
// At 1024 a side the RGBA32 output is 4,194,304 bytes.
int const kSide = 1024;

std::vector<UInt8> RandomBytes(size_t count)
{
    // The fixed seed gives the same bytes on every run, so timings of different builds decode
    // identical blocks.
    std::mt19937 rng(5);
    std::vector<UInt8> bytes(count);
    for (UInt8& b : bytes)
        b = UInt8(rng());
    return bytes;
}

void BM_DecodeDXT1(benchmark::State& state)
{
    // DXT1 stores 4 x 4 pixels in 8 bytes: 256 x 256 blocks make 524,288 bytes.
    std::vector<UInt8> data = RandomBytes(size_t(kSide / 4) * (kSide / 4) * 8);
    std::vector<UInt8> out(size_t(kSide) * kSide * 4);
    for (auto _ : state)
    {
        DecompressNativeTextureFormat(kTexFormatDXT1, kSide, kSide, data.data(), data.size(), kSide, kSide, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    // kIsRate divides the total by the elapsed time. One iteration adds 1.048576 megapixels, so
    // 100 iterations in one second show as about 105.
    state.counters["Mpixel/s"] = benchmark::Counter(double(kSide) * kSide * state.iterations() / 1e6,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeDXT1)->Unit(benchmark::kMillisecond);

// Random blocks: both modulation modes, in 2-bit mode all three of the modulation word's layouts.
void DecodePVRTC(benchmark::State& state, bool twoBitMode)
{
    // The size depends on the mode, so it's asked of the PVRTC code and not worked out here.
    std::vector<UInt8> data = RandomBytes(PVRTC::DataSize(twoBitMode, kSide, kSide));
    std::vector<UInt8> out(size_t(kSide) * kSide * 4);
    for (auto _ : state)
    {
        DecompressPVRTC(data.data(), data.size(), twoBitMode, kSide, kSide, true, out.data(), kSide);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["Mpixel/s"] = benchmark::Counter(double(kSide) * kSide * state.iterations() / 1e6,
                                                    benchmark::Counter::kIsRate);
}

void BM_DecodePVRTC4(benchmark::State& state) { DecodePVRTC(state, false); }
BENCHMARK(BM_DecodePVRTC4)->Unit(benchmark::kMillisecond);

void BM_DecodePVRTC2(benchmark::State& state) { DecodePVRTC(state, true); }
BENCHMARK(BM_DecodePVRTC2)->Unit(benchmark::kMillisecond);

void BM_LayoutAtlas256(benchmark::State& state)
{
    // A fixed seed again, so the same 256 sizes are laid out on each run. Sides run from 8 to 127,
    // and the braces below evaluate left to right, which settles which draw becomes the width.
    std::mt19937 rng(11);
    std::vector<TextureAtlasInput> inputs;
    for (int i = 0; i < 256; ++i)
        inputs.push_back({int(8 + rng() % 120), int(8 + rng() % 120), kTexFormatARGB32, false});
    // Reused across iterations, so storage it has already grown can serve the next layout.
    TextureAtlasLayout layout;
    for (auto _ : state)
        benchmark::DoNotOptimize(LayoutTextureAtlas(inputs, 2048, 2, layout));
}
BENCHMARK(BM_LayoutAtlas256)->Unit(benchmark::kMicrosecond);
} // namespace
