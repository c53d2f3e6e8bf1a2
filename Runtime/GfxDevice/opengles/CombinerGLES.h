#pragma once

// Texture combiners: turns a stage's two 32-bit combiner words into GL_COMBINE texture-environment
// state, skipping words the unit already holds, and decides whether a texture set can run here.
//
// Word layout: bits 0-7 second argument, 8-15 operation, 16-23 first argument, 24-31 scale.
// Argument byte: bits 0-1 source (previous, texture, constant, primary colour), bit 2 alpha, bit 3
// one-minus. Operation with bit 7 clear: replace, modulate, add, add signed, subtract, interpolate,
// dot3, dot3rgba; bit 7 set with bits 5-6 clear: lerp by the source in bits 0-1 (bit 3 one-minus).

#include "Runtime/Utilities/Types.h"

namespace Glazewerk
{
class TextureBinding;
}

// The record behind a texture-set handle; the bindings stay owned by the pass.
struct TextureCombinersGLES
{
    int count;
    const Glazewerk::TextureBinding* bindings;

    // Null when the set cannot run on this device: more stages than texture units, a multiply-add
    // colour expression, or a texture property the texture environment rejects.
    static TextureCombinersGLES* Create(int count, const Glazewerk::TextureBinding* bindings);
};

// Programs the active texture unit from the two words, skipping what the cache already holds.
void ApplyCombinerGLES(unsigned int& cachedRGB, unsigned int& cachedAlpha, unsigned int rgb, unsigned int alpha);
void ApplyRGBCombiner(unsigned int word);
void ApplyAlphaCombiner(unsigned int word);
