#pragma once

// The deformation library's class registration: the skinned mesh renderer (and the animation and
// render classes below it). Programs call it before Object::InitializeAllClasses; later calls do nothing.

void RegisterDeformationClasses();
