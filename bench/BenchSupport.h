#pragma once

// What the benchmark programs share: a count of every heap allocation of the process (malloc, calloc
// and realloc are replaced by counting forwards to the C library), and the engine started once
// without a graphics device, or only its classes and render hooks.

long AllocationCount();
// Registers the engine classes and starts the engine and its graphics stage with no device (once).
void StartEngineOnce();
// Registers the classes kdata links and those of meshes and rendering, their messages, tags and
// layers, and installs the render hooks (once); no player, no device.
void StartRenderingOnce();
