// Texture benchmarks: format conversion of a 1024 × 1024 RGBA32 image to each upload format against
// memcpy of the same bytes, mip chain creation, PNG decoding through our loader against libpng's
// simplified reader of the same file, and filling an atlas from 256 textures of mixed sizes and formats.

#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageOperations.h"
#include "Runtime/Graphics/Image/PNGEncoding.h"
#include "Runtime/Graphics/GraphicsClassRegistration.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Graphics/PackTextureAtlas.h"
#include "Runtime/Graphics/Texture2D.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
int const kSide = 1024;

// A picture with gradients and some noise, so conversions and PNG filters see varied data.
Image& SourceImage()
{
    // Built on first use and kept for the life of the process, so the benchmarks share identical
    // pixels and none of them times the drawing. Callers get a reference to the shared image and
    // must leave it unchanged.
    static Image* image = [] {
        Image* i = new Image(kSide, kSide, kTexFormatRGBA32);
        UInt32 seed = 12345;
        for (int y = 0; y < kSide; y++)
        {
            UInt8* p = i->GetRowPtr(y);
            for (int x = 0; x < kSide; x++, p += 4)
            {
                // A linear congruential step; unsigned arithmetic wraps modulo 2^32, so the noise
                // is the same on every run.
                seed = seed * 1664525u + 1013904223u;
                p[0] = static_cast<UInt8>(x / 4);
                p[1] = static_cast<UInt8>(y / 4);
                // Bits 28 and 29 give noise of 0 to 3, taken from high up because the low bits of
                // such a generator repeat quickly. The cast wraps at the far corner: 2046 / 8 + 3
                // = 258 is stored as 2.
                p[2] = static_cast<UInt8>((x + y) / 8 + ((seed >> 28) & 3));
                // Alpha falls from 255 at the left edge to 128 at the right, so it varies without
                // reaching zero.
                p[3] = static_cast<UInt8>(255 - x / 8);
            }
        }
        return i;
    }();
    return *image;
}

void BM_Memcpy(benchmark::State& state)
{
    Image& source = SourceImage();
    size_t bytes = static_cast<size_t>(kSide) * kSide * 4;
    std::vector<UInt8> target(bytes);
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.GetImageData(), bytes);
        // Nothing reads the target afterwards; the barrier keeps the copy from being removed.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_Memcpy);

void BM_ConvertFromRGBA32(benchmark::State& state)
{
    TextureFormat format = static_cast<TextureFormat>(state.range(0));
    Image& source = SourceImage();
    // Allocated once per run, so the loop times the conversion and no allocation.
    Image target(kSide, kSide, format);
    for (auto _ : state)
    {
        target.BlitImage(source, ImageReference::BLIT_COPY);
        benchmark::ClobberMemory();
    }
    // Bytes of the source image, as for memcpy.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kSide) * kSide * 4);
}
// RGBA32 to RGBA32 comes first as the case without a format change, against which the real
// conversions can be read.
BENCHMARK(BM_ConvertFromRGBA32)
    ->Arg(kTexFormatRGBA32)
    ->Arg(kTexFormatARGB32)
    ->Arg(kTexFormatRGB24)
    ->Arg(kTexFormatRGB565)
    ->Arg(kTexFormatARGB4444)
    ->Arg(kTexFormatAlpha8);

void BM_CreateMipChain(benchmark::State& state)
{
    Image& source = SourceImage();
    // A side of 1024 has 11 levels down to 1 x 1, numbered 0 to 10, so the offset of level 11 is
    // the size of the whole chain: 1,398,101 pixels of 4 bytes, or 5,592,404 bytes.
    size_t bytes = static_cast<size_t>(CalculateMipMapOffset(kSide, kSide, kTexFormatRGBA32, 11));
    std::vector<UInt8> chain(bytes);
    // The base level is filled once, ahead of the timing; the loop then rebuilds the smaller
    // levels from it in the same buffer.
    std::memcpy(chain.data(), source.GetImageData(), static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state)
    {
        CreateMipMap(chain.data(), kSide, kSide, 1, kTexFormatRGBA32);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CreateMipChain)->Unit(benchmark::kMillisecond);

// Encoded on first use and then shared, so both decoders read the very same file and the encoding
// isn't timed.
std::vector<UInt8> const& EncodedPng()
{
    static std::vector<UInt8> png = [] {
        std::vector<UInt8> out;
        ConvertImageToPNGBuffer(SourceImage(), out);
        return out;
    }();
    return png;
}

void EnsureClasses()
{
    StartEngine(EngineStart{{&RegisterGraphicsClasses}, {}});
}

void BM_DecodePngLoader(benchmark::State& state)
{
    EnsureClasses();
    std::vector<UInt8> const& png = EncodedPng();
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    for (auto _ : state)
    {
        bool ok = LoadPngIntoTexture(*texture, png.data(), png.size());
        benchmark::DoNotOptimize(ok);
    }
    DestroyObject(texture);
    // Counts decoded pixels and not the size of the PNG, as the libpng benchmark does, so the two
    // rates can be compared directly.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kSide) * kSide * 4);
}
BENCHMARK(BM_DecodePngLoader)->Unit(benchmark::kMillisecond);

void BM_DecodePngSimplified(benchmark::State& state)
{
    std::vector<UInt8> const& png = EncodedPng();
    std::vector<UInt8> pixels(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state)
    {
        // A fresh control structure per image: libpng keeps its read state in it and releases that
        // state when the read finishes.
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, png.data(), png.size());
        // Set after the header is read, because that step fills in the file's own format; the
        // value written here asks libpng to convert to ARGB.
        image.format = PNG_FORMAT_ARGB;
        // A negative stride stores the rows bottom-up while the pointer still names the start of
        // the buffer. With 4096 bytes a row, the first PNG row lands at offset 1023 * 4096 =
        // 4,190,208.
        png_image_finish_read(&image, nullptr, pixels.data(), -static_cast<png_int_32>(kSide * 4), nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kSide) * kSide * 4);
}
BENCHMARK(BM_DecodePngSimplified)->Unit(benchmark::kMillisecond);

// Layout and blits of 256 textures of 8 to 127 pixels a side in ARGB32, RGB24, Alpha8 and RGB565 into an
// atlas of at most 2048 × 2048 (the atlas is converted to ARGB32).
void BM_FillAtlas256(benchmark::State& state)
{
    EnsureClasses();
    std::mt19937 rng(11);
    TextureFormat const formats[] = {kTexFormatARGB32, kTexFormatRGB24, kTexFormatAlpha8, kTexFormatRGB565};
    std::vector<Texture2D*> inputs;
    for (int i = 0; i < 256; ++i)
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
        // The index modulo 4 cycles through the formats, giving 64 textures of each.
        texture->InitTexture(int(8 + rng() % 120), int(8 + rng() % 120), formats[i % 4], 0, 1);
        // Fills the whole image with the texture's index, 0 to 255, so every input has its own
        // byte value.
        std::memset(texture->GetRawImageData(), i, static_cast<size_t>(texture->GetCompleteImageSize()));
        inputs.push_back(texture);
    }
    Texture2D* atlas = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    // One rectangle per input, sized beforehand because the packer receives a bare pointer.
    std::vector<Rectf> rects(inputs.size());
    for (auto _ : state)
    {
        bool packed = PackTextureAtlas(atlas, 2048, int(inputs.size()), inputs.data(), rects.data(), 2);
        benchmark::DoNotOptimize(packed);
    }
    // Read before the atlas is destroyed; the counters report the size that the last packing
    // chose.
    state.counters["atlasWidth"] = atlas->GetDataWidth();
    state.counters["atlasHeight"] = atlas->GetDataHeight();
    DestroyObject(atlas);
    for (Texture2D* texture : inputs)
        DestroyObject(texture);
}
BENCHMARK(BM_FillAtlas256)->Unit(benchmark::kMillisecond);
} // namespace
