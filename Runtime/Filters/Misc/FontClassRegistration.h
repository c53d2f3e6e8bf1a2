#pragma once

// RegisterFontClasses: enters fonts and text meshes, with the rendering classes they draw through into the class
// registry's callback list. Programs call it before Object::InitializeAllClasses; later calls do nothing.

void RegisterFontClasses();
