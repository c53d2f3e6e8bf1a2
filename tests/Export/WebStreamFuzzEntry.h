#pragma once

// Entry point of the web stream fuzz target, shared with the regression test that replays its seeds
// and the inputs it once failed on (tests/fixtures/Serialize/fuzz/webstream/): byte 0 chooses two or
// three growing prefixes of the rest, which are fed to a stream as a download delivers them (the
// last as finished); then every member's bytes are read.

#include <cstddef>
#include <cstdint>

void FuzzWebStream(uint8_t const* data, size_t size);
