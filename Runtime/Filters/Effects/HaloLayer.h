#pragma once

// The halo camera layer: a layer with no drawing of its own (halos are drawn by the halo manager on
// every camera).

#include "Runtime/Camera/RenderLayer.h"

class HaloLayer : public RenderLayer
{
public:
    REGISTER_DERIVED_CLASS(HaloLayer, RenderLayer)
    DECLARE_OBJECT_SERIALIZE()

    explicit HaloLayer(ObjectCreationMode mode) : RenderLayer(mode) {}

    void PreRender(Shader*, std::string const&) override {}
    void PostRender(Shader*, std::string const&) override {}
};
