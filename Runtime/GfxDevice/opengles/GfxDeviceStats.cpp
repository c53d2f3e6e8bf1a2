// Per-frame draw statistics.

#include "Runtime/GfxDevice/opengles/GfxDeviceStats.h"

#include "Runtime/Utilities/PlatformTime.h"

void GfxDeviceStats::ResetFrame()
{
    drawCalls = 0;
    triangles = 0;
    vertices = 0;
    drawTime = 0;
}

void GfxDeviceStats::AddDraw(int triangleCount, int vertexCount, UInt64 ticks)
{
    ++drawCalls;
    triangles += triangleCount;
    vertices += vertexCount;
    drawTime += ticks;
}

UInt64 GfxDeviceStats::GetDrawTicks()
{
    // Read twice per draw: the cheap tick count, not the wall clock.
    return GetStatisticsTicks();
}
