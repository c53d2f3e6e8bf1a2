#pragma once

// RegisterSerializeClasses: enters the serialization library's classes (named objects, text assets, build
// settings) and those of the object model into the class registry's callback list. Programs call it before
// Object::InitializeAllClasses; later calls do nothing.

void RegisterSerializeClasses();
