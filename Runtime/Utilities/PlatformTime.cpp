// The platform's clocks: the monotonic clock in seconds since start-up, and a cheap tick count.

#include "Runtime/Utilities/PlatformTime.h"

#include <time.h>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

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

UInt64 GetStatisticsTicks()
{
#if defined(__x86_64__) || defined(__i386__)
    return UInt64(__rdtsc());
#else
    return UInt64(MonotonicTicks());
#endif
}
