#pragma once

// RegisterMonoClasses: enters the script host's classes (the mono manager, script assets, behaviours) and the
// classes below them into the class registry's callback list. Programs call it before
// Object::InitializeAllClasses; later calls do nothing.

void RegisterMonoClasses();
