#pragma once

// The engine's own image filter: copies the source into the destination with a full-screen quad. It
// runs after every other filter (index 100000) and stands in for an empty chain when the scene needs
// the screen in a texture.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/ImageFilter.h"

namespace Krelo
{
class Material;
}

class CameraCopyFilter : public ImageFilter
{
public:
    void RenderImageFilter(RenderTexture* source, RenderTexture* destination) override;
    int GetImageFilterSortIndex() const override { return 100000; }

    // The one shared instance, made on first use.
    static CameraCopyFilter& Get();

private:
    CameraCopyFilter() = default;
    // Made once; made again only if something destroyed it.
    PPtr<Krelo::Material> m_Material;
};

// Draws source into destination (null: the back buffer) through pass 0 of a material whose texture
// property `sourceProperty` is bound globally; the full-screen matrices are loaded and put back.
void BlitThroughMaterial(RenderTexture* source, RenderTexture* destination, Krelo::Material& material,
                         const char* sourceProperty);
