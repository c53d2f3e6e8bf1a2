#pragma once

// What a camera layer draws before and after its camera's scene.

#include <string>

class Shader;

class CameraRenderable
{
public:
    virtual ~CameraRenderable() {}
    virtual void PreRender(Shader* replacementShader, std::string const& replacementTag) = 0;
    virtual void PostRender(Shader* replacementShader, std::string const& replacementTag) = 0;
};
