#pragma once

// RegisterEffectsClasses: enters the effect components (particle emitters, animator, renderer and world
// collider), with the rendering and animation classes below them, into the class registry's callback
// list. Programs call it before Object::InitializeAllClasses; later calls do nothing.

void RegisterEffectsClasses();
