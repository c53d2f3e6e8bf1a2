// Per-frame draw statistics.

#include "Runtime/GfxDevice/opengles/GfxDeviceStats.h"

#include <chrono>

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
    return UInt64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}
