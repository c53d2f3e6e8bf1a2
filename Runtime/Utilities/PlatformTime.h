#pragma once

// Seconds since the first call of this function, from the platform's monotonic clock.
double GetTimeSinceStartup();
