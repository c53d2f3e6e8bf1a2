// Making a material's pass current on Mesa (llvmpipe, headless): one material 10,000 times with
// unchanged state, and two materials alternating; GL calls per SetPass and time per call. And a shader
// asset's load of bench_shader's text on the engine's device: the parse with the device's texture
// sets and support checks, then the level-of-detail choice and the default properties.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "External/glazewerk/Library/IntShader.h"
#include "Platform/EGLHeadless/HeadlessGLContext.h"
#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PassDeviceGLES.h"
#include "Runtime/Shaders/ShaderClassRegistration.h"
#include "bench/ShaderBenchText.h"

namespace
{
const int kSetPasses = 10000;

// The output depends on both properties: _Color becomes the primary colour and the combiner
// multiplies the texture by it, so materials that differ in either need different GL state for the
// same pass.
const char* const kShaderText = R"(Shader "Bench/Textured" {
  Properties { _MainTex ("Base", 2D) = "white" {} _Color ("Main", Color) = (1,1,1,1) }
  SubShader { Pass { Lighting Off ZWrite Off Cull Off Color [_Color]
    SetTexture [_MainTex] { combine texture * primary } } } })";

// Device, shader and materials shared by the benchmarks. The order of construction matters: the GL
// context comes first, then the capabilities and the device that work on it, then the engine's
// classes, and last the objects of those classes. Nothing here deletes the raw pointers, so they
// stay valid while the benchmarks run.
struct Setup
{
    HeadlessGLContext context;
    GfxDevice* device = nullptr;
    Krelo::Material* a = nullptr;
    Krelo::Material* b = nullptr;

    Setup()
    {
        if (!context.Create(320, 480))
            std::abort();
        gGraphicsCaps.InitGLES();
        device = new GfxDevice();
        SetGfxDevice(device);
        StartEngine(EngineStart{{&RegisterShaderClasses}, {&InstallPassDevice}});
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
        shader->SetScript(kShaderText);
        a = MakeMaterial(*shader, ColorRGBAf(1, 0, 0, 1));
        b = MakeMaterial(*shader, ColorRGBAf(0, 1, 0, 1));
    }

    static Krelo::Material* MakeMaterial(Shader& shader, const ColorRGBAf& color)
    {
        // Each material gets a texture of its own, so a and b differ in the texture bound as well
        // as in colour (red against green).
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
        texture->InitTexture(2, 2, kTexFormatARGB32, 0, 1);
        texture->UpdateImageData();
        Krelo::Material* material = Krelo::Material::CreateMaterial(shader, 0);
        material->SetTexture(Glazewerk::FastPropertyName("_MainTex"), texture);
        material->SetColor(Glazewerk::FastPropertyName("_Color"), color);
        return material;
    }
};

Setup& GetSetup()
{
    // Built on the first call, which each benchmark makes before its loop, so the start-up is not
    // timed.
    static Setup setup;
    return setup;
}

void BM_SetPassUnchanged(benchmark::State& state)
{
    Setup& setup = GetSetup();
    // Makes the pass current before counting starts. Otherwise the first of the 10,000 calls could
    // include the switch from another material.
    setup.a->SetPass(0);
    unsigned long long calls = 0;
    for (auto _ : state)
    {
        // The count restarts in each iteration, so calls ends up as that of the last one and is
        // divided by kSetPasses alone: 20,000 GL calls would give 2 per SetPass.
        ResetGLCallCounts();
        SetGLCallCounting(true);
        for (int i = 0; i < kSetPasses; ++i)
            benchmark::DoNotOptimize(setup.a->SetPass(0));
        SetGLCallCounting(false);
        calls = GetGLCallCount();
    }
    state.counters["GLcallsPerSetPass"] = double(calls) / kSetPasses;
    // kIsRate divides by the elapsed seconds and kInvert flips the quotient; the factor 1e-9 makes
    // the result nanoseconds. With 10 iterations, 100,000 passes become 1e-4; over 0.01 s that is
    // a rate of 0.01, inverted 100 ns per pass.
    state.counters["nsPerSetPass"] =
        benchmark::Counter(double(kSetPasses) * state.iterations() * 1e-9, benchmark::Counter::kIsRate |
                                                                                benchmark::Counter::kInvert);
}
BENCHMARK(BM_SetPassUnchanged)->Unit(benchmark::kMillisecond);

void BM_SetPassAlternating(benchmark::State& state)
{
    Setup& setup = GetSetup();
    unsigned long long calls = 0;
    for (auto _ : state)
    {
        ResetGLCallCounts();
        SetGLCallCounting(true);
        // Even i takes a, odd i takes b. As kSetPasses is even, an iteration ends on b and the
        // next opens on a, so the switch also happens between iterations.
        for (int i = 0; i < kSetPasses; ++i)
            benchmark::DoNotOptimize((i & 1 ? setup.b : setup.a)->SetPass(0));
        SetGLCallCounting(false);
        calls = GetGLCallCount();
    }
    state.counters["GLcallsPerSwitch"] = double(calls) / kSetPasses;
    state.counters["nsPerSwitch"] =
        benchmark::Counter(double(kSetPasses) * state.iterations() * 1e-9, benchmark::Counter::kIsRate |
                                                                                benchmark::Counter::kInvert);
}
BENCHMARK(BM_SetPassAlternating)->Unit(benchmark::kMillisecond);

// What loading a shader asset does with its text (SetScript is AwakeFromLoad's parse and post-load).
void BM_LoadShaderAsset(benchmark::State& state)
{
    GetSetup();
    int lines = 0;
    std::string const text = MakeBenchShaderText(&lines);
    // One shader object takes the same text again and again, so each load after the first replaces
    // an earlier result.
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
    for (auto _ : state)
    {
        if (!shader->SetScript(text))
            state.SkipWithError("the benchmark shader did not load");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    // Subshaders this device keeps (the text has four)
    Glazewerk::IntShader const* parsed = shader->GetGlazewerkShader();
    state.counters["subshaders"] = parsed != nullptr ? parsed->GetSubShaderCount() : 0;
    state.counters["lines"] = lines;
}
BENCHMARK(BM_LoadShaderAsset)->Unit(benchmark::kMicrosecond);
} // namespace
