#pragma once

// RegisterEffectsClasses: enters the effect classes (lines, trails, flares, halos, particle systems), with the rendering
// classes they draw through, into the class registry's callback list. Programs call it before
// Object::InitializeAllClasses; later calls do nothing.

void RegisterEffectsClasses();
