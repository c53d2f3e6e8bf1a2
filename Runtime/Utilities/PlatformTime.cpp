#include "Runtime/Utilities/PlatformTime.h"

#include "Runtime/Utilities/Types.h"

#include <time.h>

namespace
{
// Seconds per tick of the clock below.
double const gTimeConversion = 1e-9;

SInt64 MonotonicTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<SInt64>(now.tv_sec) * 1000000000 + now.tv_nsec;
}
} // namespace

double GetTimeSinceStartup()
{
    static SInt64 const startTick = MonotonicTicks();
    return static_cast<double>(MonotonicTicks() - startTick) * gTimeConversion;
}
