#pragma once

// RegisterRenderClasses: enters the rendering library's classes (cameras, lights, renderers, meshes, render
// settings and textures, the culling scene) and those of the libraries below it into the class registry's
// callback list. Programs call it before Object::InitializeAllClasses; later calls do nothing.

void RegisterRenderClasses();
