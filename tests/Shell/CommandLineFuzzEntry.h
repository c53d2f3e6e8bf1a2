#pragma once

// The command-line fuzz target's entry: the input's bytes split at zero bytes are the player's
// arguments. A line that parses names a bundle and keeps every number in its range, and written out
// again it parses to the same line; one that does not gives a message. Else the entry traps.

#include <cstddef>
#include <cstdint>

void FuzzCommandLine(uint8_t const* data, size_t size);
