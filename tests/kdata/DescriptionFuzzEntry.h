#pragma once

// Entry of the data tool's description fuzz target, shared with the test that replays its seeds and the
// inputs it once failed on (tests/fixtures/kdata/fuzz/description/). Byte 0, bit 0: the rest is a
// data-file description (built, then dumped: what the tool wrote it must read back) or a bundle
// description (its files built, scene files looked for in a folder that does not exist). Bad input
// must end in the tool's own error, which its command line reports.

#include <cstddef>
#include <cstdint>

// Whether the description was built.
bool FuzzDescription(uint8_t const* data, size_t size);
