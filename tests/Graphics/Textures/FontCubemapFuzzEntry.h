#pragma once

// Entry of the font and cube-map reader fuzz target, shared with the test that replays its seeds and
// the inputs it once failed on (tests/fixtures/Graphics/fuzz/fontcubemap/).

#include <cstddef>
#include <cstdint>
#include <vector>

// Byte 0: bit 0 picks the class (font or cube map), bit 1 the reader (streamed or tolerant against
// the class's own type tree), bit 2 byte-swapped streaming; the rest is the object's data. A loaded
// font answers every glyph lookup of codes 0 to 300; a loaded cube map extracts each face.
void FuzzFontCubemap(uint8_t const* data, size_t size);

std::vector<std::vector<uint8_t>> MakeFontCubemapSeeds();
