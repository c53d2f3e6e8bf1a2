#pragma once

// An empty component kept for data that still holds one: it stores nothing and does nothing.

#include "Runtime/BaseClasses/GameObject.h"

class Pipeline : public Krelo::Component
{
public:
    REGISTER_DERIVED_CLASS(Pipeline, Krelo::Component)
    DECLARE_OBJECT_SERIALIZE()

    explicit Pipeline(ObjectCreationMode mode);
    ~Pipeline() override {}
};
