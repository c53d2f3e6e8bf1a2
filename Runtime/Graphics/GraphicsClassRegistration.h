#pragma once

// RegisterGraphicsClasses: enters the texture classes (2D, cube map, 3D, rectangle textures) and the classes
// below them into the class registry's callback list. Programs call it before Object::InitializeAllClasses;
// later calls do nothing.

void RegisterGraphicsClasses();
