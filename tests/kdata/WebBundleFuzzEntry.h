#pragma once

// Entry of the web-stream bundle fuzz target, shared with the test that replays its seeds and the inputs
// it once failed on (tests/fixtures/kdata/fuzz/webbundle/): the input is fed to a web stream as the
// web stream target feeds it; a finished stream's members become in-memory data files and its asset
// bundle as a download's bundle does, every asset the bundle lists is resolved (references to other
// members, to the built-in resources and to files outside checked on the way) and every member is read
// completely; then the bundle and every object are destroyed.

#include <cstddef>
#include <cstdint>

// Whether the stream's first member held the asset bundle.
bool FuzzWebStreamBundle(uint8_t const* data, size_t size);
