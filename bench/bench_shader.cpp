// Shader language: parse time of a 200-line shader with four subshaders (with the language's own
// device answers; bench_material loads the same text as a shader asset on the engine's device), and
// property-sheet look-ups by interned name.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/IntShader.h"
#include "External/glazewerk/Library/PropertySheet.h"
#include "bench/ShaderBenchText.h"

namespace
{
void BM_ParseShader(benchmark::State& state)
{
    Glazewerk::InitGlazewerk();
    int lines = 0;
    std::string text = MakeBenchShaderText(&lines);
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
