/*
 * Passes the creation mode to Object and registers the class.
 */
#include "Runtime/BaseClasses/EditorExtension.h"

EditorExtension::EditorExtension(ObjectCreationMode mode) : Object(mode) {}

IMPLEMENT_CLASS(EditorExtension)
