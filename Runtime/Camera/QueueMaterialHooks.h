#pragma once

// Installs materials and shaders as what the render queue, the skybox and the cameras draw with
// (RenderMaterialHooks).

void InstallQueueMaterialHooks();
