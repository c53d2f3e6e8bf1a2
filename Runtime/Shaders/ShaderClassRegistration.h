#pragma once

// RegisterShaderClasses: enters shaders, materials and the script mapper, with the textures and managers they
// use into the class registry's callback list. Programs call it before Object::InitializeAllClasses; later calls
// do nothing.

void RegisterShaderClasses();
