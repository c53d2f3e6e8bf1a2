#pragma once

// What the benchmarks drawing on the software GL driver share: the engine's rendering classes, a
// 320 x 480 headless context with the device and the shader runtime, and the scene, render manager,
// render settings and lightmap settings in their slots (made once).

// False when no headless context can be made.
bool StartRenderingWithDeviceOnce();
