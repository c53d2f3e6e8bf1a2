#pragma once

// What the benchmark programs share: a count of every heap allocation of the process (malloc, calloc
// and realloc are replaced by counting forwards to the C library), and the engine started once
// without a graphics device.

long AllocationCount();
// Registers the engine classes and starts the engine and its graphics stage with no device (once).
void StartEngineOnce();
