// Shader language: parse time of a 200-line shader with four subshaders, and property-sheet
// look-ups by interned name.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/IntShader.h"
#include "External/glazewerk/Library/PropertySheet.h"

namespace
{
// Four subshaders of decreasing level of detail, each with passes of state commands and texture
// stages; about 200 lines.
std::string MakeShaderText(int* lines)
{
    std::string text = "Shader \"Bench/Four\" {\nProperties {\n";
    for (int i = 0; i < 12; ++i)
        text += "    _Color" + std::to_string(i) + " (\"Colour " + std::to_string(i) + "\", Color) = (1, 0.5, 0.25, 1)\n";
    for (int i = 0; i < 6; ++i)
        text += "    _Tex" + std::to_string(i) + " (\"Texture\", 2D) = \"white\" { TexGen SphereMap }\n";
    text += "    _Cutoff (\"Cutoff\", Range (0, 1)) = 0.5\n}\n";
    for (int s = 0; s < 4; ++s)
    {
        text += "SubShader {\n    LOD " + std::to_string(400 - s * 100) + "\n";
        text += "    Tags { \"Queue\"=\"Transparent+1\" \"RenderType\"=\"Opaque\" }\n";
        for (int p = 0; p < 3; ++p)
        {
            text += "    Pass {\n        Name \"P" + std::to_string(p) + "\"\n";
            text += "        // a comment line\n";
            text += "        Lighting On\n        SeparateSpecular On\n        ZWrite Off\n        ZTest LEqual\n";
            text += "        Cull Back\n        Blend SrcAlpha OneMinusSrcAlpha\n        AlphaTest Greater [_Cutoff]\n";
            text += "        ColorMask RGB\n";
            text += "        Material { Diffuse [_Color1] Ambient (0.2, 0.2, 0.2, 1) Shininess 0.5 }\n";
            text += "        Fog { Mode Exp2 Color (0.5, 0.5, 0.5, 1) Density 0.05 }\n";
            text += "        SetTexture [_Tex0] { constantcolor [_Color2] combine texture * primary double, texture }\n";
            text += "        SetTexture [_Tex1] { combine previous lerp (texture alpha) constant }\n";
            text += "    }\n";
        }
        text += "}\n";
    }
    text += "Fallback Off\n}\n";
    *lines = 0;
    for (char c : text)
        *lines += c == '\n';
    return text;
}

void BM_ParseShader(benchmark::State& state)
{
    Glazewerk::InitGlazewerk();
    int lines = 0;
    std::string text = MakeShaderText(&lines);
    for (auto _ : state)
    {
        std::unique_ptr<Glazewerk::IntShader> shader(Glazewerk::ParseShader(text));
        benchmark::DoNotOptimize(shader.get());
        if (!shader)
            state.SkipWithError("the benchmark shader did not parse");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["lines"] = lines;
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_ParseShader)->Unit(benchmark::kMicrosecond);

void BM_PropertySheetLookup(benchmark::State& state)
{
    Glazewerk::PropertySheet sheet;
    std::vector<Glazewerk::FastPropertyName> names;
    for (int i = 0; i < 32; ++i)
    {
        names.push_back(Glazewerk::FastPropertyName(("_BenchProp" + std::to_string(i)).c_str()));
        sheet.SetVector(names.back(), float(i), 0, 0, 1);
        sheet.SetFloat(names.back(), float(i));
    }
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(sheet.GetVector(names[i]));
        i = (i + 7) & 31;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PropertySheetLookup);
} // namespace
