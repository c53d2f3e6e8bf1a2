#pragma once

// RegisterDynamicsClasses: enters the physics classes and the classes below them into the class registry's
// callback list. Programs call it before Object::InitializeAllClasses; later calls do nothing.

void RegisterDynamicsClasses();
