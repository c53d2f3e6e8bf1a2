#pragma once

// Row encoders from 8-bit RGBA (bytes r, g, b, a) into the packed upload layouts, the blitter's hot
// conversions. Channels are reduced to n bits rounded to nearest, (v * max + 127) / 255; 16-bit pixels
// are stored little-endian. Where SSE2 is there (every x86-64) they work on 4 or 8 pixels at a time, 16
// with AVX2 (chosen at run time); the results are the same bytes as the scalar forms, which stay for the
// tails and other machines.

#include "Runtime/Utilities/Types.h"

namespace Blitter
{
// 8-bit channel value reduced to max (15, 31 or 63), rounded to nearest.
inline UInt32 ReduceChannel(UInt32 v, UInt32 max)
{
    return (v * max + 127) / 255;
}

// Limits the instruction sets the encoders use: 0 scalar, 1 SSE2, 2 AVX2 (the default: the best the
// processor has). Returns the previous limit; for tests and benchmarks of each form.
int SetRowEncoderLimit(int level);

void EncodeRGB24Row(UInt8 const* rgba, UInt8* dst, int count);
void EncodeRGB565Row(UInt8 const* rgba, UInt8* dst, int count);
void EncodeARGB4444Row(UInt8 const* rgba, UInt8* dst, int count);
} // namespace Blitter
