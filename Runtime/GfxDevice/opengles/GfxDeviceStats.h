#pragma once

// Per-frame draw statistics of the device: reset after each present, summed by every GL draw.

#include "Runtime/Utilities/Types.h"

class GfxDeviceStats
{
public:
    int drawCalls = 0;
    int triangles = 0;
    int vertices = 0;
    UInt64 drawTime = 0; // ticks of GetDrawTicks (GetStatisticsTicks: of no fixed length)

    GfxDeviceStats() { ResetFrame(); }
    void ResetFrame();
    // One GL draw: a call, its triangles and vertices, and the ticks spent in it.
    void AddDraw(int triangleCount, int vertexCount, UInt64 ticks);

    // The tick counter draw times are measured with.
    static UInt64 GetDrawTicks();
};
