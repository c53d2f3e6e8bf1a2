#pragma once

// The camera layer that makes its camera draw lens flares after the scene.

#include "Runtime/Camera/RenderLayer.h"

class FlareLayer : public RenderLayer
{
public:
    REGISTER_DERIVED_CLASS(FlareLayer, RenderLayer)
    DECLARE_OBJECT_SERIALIZE()

    explicit FlareLayer(ObjectCreationMode mode) : RenderLayer(mode) {}

    void AddToManager() override;
    void RemoveFromManager() override;
    void PreRender(Shader*, std::string const&) override {}
    void PostRender(Shader* replacementShader, std::string const& replacementTag) override;
};
