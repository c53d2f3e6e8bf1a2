#pragma once

// RegisterInputClasses: enters the input library's managers (time, input, player and quality settings) and the
// classes below them into the class registry's callback list. Programs call it before
// Object::InitializeAllClasses; later calls do nothing.

void RegisterInputClasses();
