#pragma once

// The base of camera layers: a behaviour on a camera's game object that draws something of its own
// before and after the camera's scene. While enabled on an active game object it is in its camera's
// layer list.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Camera/CameraRenderable.h"

class RenderLayer : public Behaviour, public CameraRenderable
{
public:
    REGISTER_DERIVED_ABSTRACT_CLASS(RenderLayer, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    explicit RenderLayer(ObjectCreationMode mode) : Behaviour(mode) {}
    static void InitializeClass();
    static void CleanupClass() {}

    void AddToManager() override;
    void RemoveFromManager() override;
};

// The Behaviour fields only; subclasses' templates call it.
template <class TransferFunction> void RenderLayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
