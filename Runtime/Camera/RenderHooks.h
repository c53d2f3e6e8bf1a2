#pragma once

// Installs the rendering layer's answers to the lower layers' hooks: game-object bounds from
// renderers and mesh filters, the mesh and material of primitives, and the player loop's rendering
// steps (renderer updates, camera rendering, one-frame renderers, culler flushes).

void InstallRenderHooks();
void UninstallRenderHooks();
