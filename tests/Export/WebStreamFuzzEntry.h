#pragma once

// Entry point of the web stream fuzz target, shared with the regression test that replays its seeds
// and the inputs it once failed on (tests/fixtures/Serialize/fuzz/webstream/): byte 0 chooses two or
// three growing prefixes of the rest, which are fed to a stream as a download delivers them (the
// last as finished); then every member's bytes are read.

#include <cstddef>
#include <cstdint>

class KreloWebStream;

// The stream fed as above (retained once: the caller releases it); null for an empty input.
KreloWebStream* FeedFuzzWebStream(uint8_t const* data, size_t size);
void FuzzWebStream(uint8_t const* data, size_t size);
