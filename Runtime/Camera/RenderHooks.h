#pragma once

// Installs the rendering layer's answers to the lower layers' hooks: game-object bounds from
// renderers and mesh filters, the mesh and material of primitives, and the player loop's renderer
// updates, one-frame renderer clean-up and culler flush.

void InstallRenderHooks();
void UninstallRenderHooks();
