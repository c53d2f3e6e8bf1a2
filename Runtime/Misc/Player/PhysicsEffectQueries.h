#pragma once

// The effects' questions to the physics world, answered by the physics manager's raycasts: the world
// particle collider's rays and the flare manager's occlusion test. The player installs them at start-up;
// without them particles hit nothing and nothing occludes flares.

void InstallPhysicsEffectQueries();
void RemovePhysicsEffectQueries();
