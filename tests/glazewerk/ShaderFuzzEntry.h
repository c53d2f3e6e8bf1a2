#pragma once

// One fuzz input through the scanner and the parser (shared by the fuzz target and the tests).

#include <cstddef>
#include <cstdint>

void FuzzShaderText(const uint8_t* data, size_t size);
