#pragma once

// The text-input fuzz target's entry: the preferences file (first byte even) and the input script
// (odd) from any bytes. What a preferences file yields writes back and reads again the same, else
// the entry traps.

#include <cstddef>
#include <cstdint>

void FuzzTextInput(uint8_t const* data, size_t size);
