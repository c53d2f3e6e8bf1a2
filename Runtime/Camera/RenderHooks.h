#pragma once

// Installs the rendering layer's answers to the lower layers' hooks: game-object bounds from
// renderers and mesh filters, and the mesh and material of primitives.

void InstallRenderHooks();
void UninstallRenderHooks();
