#pragma once

// What the benchmark programs share: a count of every heap allocation of the process (malloc, calloc
// and realloc are replaced by counting forwards to the C library), with the engine's own apart from
// the GL driver's, and the engine started once without a graphics device, or only its classes and
// render hooks.

long AllocationCount();
// Allocations on the engine's thread outside calls into the GL driver. The engine's thread is the one
// that called MarkEngineThread; the driver's calls are bracketed by EnterDriver and LeaveDriver.
long EngineAllocationCount();
void MarkEngineThread();
void EnterDriver();
void LeaveDriver();
// While on, the call stack of each engine allocation is kept (a fixed number of them, taken without
// allocating); PrintEngineAllocationSites writes the distinct stacks, most frequent first, as the C
// library names their frames (addr2line turns "file(+offset)" into a function and line).
void RecordEngineAllocationSites(bool on);
void PrintEngineAllocationSites(int fd);
// Registers the engine classes and starts the engine and its graphics stage with no device (once).
void StartEngineOnce();
// Registers the classes kdata links and those of meshes and rendering, their messages, tags and
// layers, and installs the render hooks (once); no player, no device.
void StartRenderingOnce();
