#pragma once

// RegisterBaseClasses: enters the object model's classes: Object, game objects and components, transforms, game
// managers, behaviours and their managers into the class registry's callback list. Programs call it before
// Object::InitializeAllClasses; later calls do nothing.

void RegisterBaseClasses();
