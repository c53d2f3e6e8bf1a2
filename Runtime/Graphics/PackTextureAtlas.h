#pragma once

// Packing several textures into one atlas texture: layout by the atlas layout, then the atlas is
// filled by copying compressed blocks (when every input allows it) or by converting to ARGB32.

#include "Runtime/Math/Rect.h"

class Texture2D;

// The scripts' entry: empty entries get (0, 0, 0, 0), repeated textures share one place. On failure
// the rectangles of non-empty entries are left as they were and the atlas is unchanged.
bool PackTextureAtlasSimple(Texture2D* atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* rects,
                            int padding);
// Packs a list without repeats or empty entries; rects are written only on success.
bool PackTextureAtlas(Texture2D* atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* rects,
                      int padding);
