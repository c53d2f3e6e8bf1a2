#pragma once

#include "Runtime/BaseClasses/Object.h"

// The base of every engine class other than Object.
class EditorExtension : public Object
{
public:
    REGISTER_DERIVED_CLASS(EditorExtension, Object)

    // Defined in the class file, so that whoever makes one links the class registration too.
    explicit EditorExtension(ObjectCreationMode mode);

    virtual bool IsDataTemplate() const { return false; }
};
