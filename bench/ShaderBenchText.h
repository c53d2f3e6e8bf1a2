#pragma once

// The shader text that bench_shader parses and bench_material loads as a shader asset: four
// subshaders of decreasing level of detail, each with passes of state commands and texture stages;
// about 200 lines.

#include <string>

// The text, and its line count in *lines.
std::string MakeBenchShaderText(int* lines);
