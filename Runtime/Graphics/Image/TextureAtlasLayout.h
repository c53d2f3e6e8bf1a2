#pragma once

// Layout of a texture atlas: chooses the atlas size and format and places every input with the node
// tree, halving inputs when they do not fit. The texture side (filling the atlas) uses the result.

#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/Rect.h"

#include <vector>

struct TextureAtlasInput
{
    int width;  // level 0 data size
    int height;
    TextureFormat format;
    bool hasMipMaps;
};

struct TextureAtlasLayout
{
    enum Mode
    {
        kUncompressed = 0,
        kDXT1 = 1,
        kDXT5 = 2
    };

    int width = 0; // atlas size
    int height = 0;
    int mode = kUncompressed;
    bool anyMipMaps = false;
    TextureFormat atlasFormat = kTexFormatARGB32;
    // Indices of the inputs by decreasing area (equal areas keep their list order).
    std::vector<int> order;

    struct Placement
    {
        int width, height;         // possibly reduced size
        Rectf node;                // the tree leaf it went into, in pixels
        Rectf uv;                  // its rectangle in texture coordinates
    };
    std::vector<Placement> placements; // one per input, in input order
};

// Lays out inputs in an atlas of at most maximumSize (raised to 8, rounded down to a power of two)
// on each side. False after 100 halving steps without a fit; layout is then unspecified.
bool LayoutTextureAtlas(std::vector<TextureAtlasInput> const& inputs, int maximumSize, int padding,
                        TextureAtlasLayout& layout);
