#pragma once

// Entry of the download-request fuzz target, shared with the test that replays its seeds and the inputs
// it once failed on (tests/fixtures/Export/fuzz/wwwrequest/). Byte 0 chooses the request's method (bit 0:
// POST, bit 1: a POST with no data pointer); the rest is split at 0x1F bytes into the URL, the post data
// and header names and values. A local file URL that resolves inside the data folder must resolve to a
// file URL inside it that resolves to itself; an accepted request's headers hold no line breaks.

#include <cstddef>
#include <cstdint>

// What the input reached: a file URL resolved inside the folder, a request accepted.
enum WWWRequestFuzzOutcome
{
    kResolvedLocalFile = 1,
    kAcceptedRequest = 2
};
int FuzzWWWRequest(uint8_t const* data, size_t size);
