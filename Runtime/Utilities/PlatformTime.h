#pragma once

#include "Runtime/Utilities/Types.h"

// Seconds since the first call of this function, from the platform's monotonic clock.
double GetTimeSinceStartup();

// A tick count for statistics, of no fixed length: the processor's time-stamp counter where it has one
// (on a virtual machine a third of the monotonic clock's cost to read, where that clock may be a system
// call), else the monotonic clock's nanoseconds.
UInt64 GetStatisticsTicks();
