#pragma once

// RegisterMiscClasses: enters the misc library's classes (delayed calls, resources, asset bundles, pipelines)
// and the classes below them into the class registry's callback list. Programs call it before
// Object::InitializeAllClasses; later calls do nothing.

void RegisterMiscClasses();
