// The copy filter and the full-screen blit it draws with.

#include "Runtime/Camera/CameraCopyFilter.h"

#include "External/glazewerk/Library/FastPropertyName.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/Camera/ScreenQuad.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Copies one render texture into another by drawing a full-screen quad. RenderImageFilter builds
// its material from this shader when it has none and hands it to BlitThroughMaterial, which passes
// the source in through a global texture property. The name _CopyTex must therefore be the same
// here and in that call.
const char* const kBlitCopyShader =
    "Shader \"Hidden/BlitCopy\" {\n"
    "  SubShader {\n"
    "    Pass {\n"
    "      ZTest Always Cull Off ZWrite Off\n"
    "      SetTexture [_CopyTex] { combine texture }\n"
    "    }\n"
    "  }\n"
    "}\n";
} // namespace

CameraCopyFilter& CameraCopyFilter::Get()
{
    static CameraCopyFilter* instance = new CameraCopyFilter();
    return *instance;
}

void CameraCopyFilter::RenderImageFilter(RenderTexture* source, RenderTexture* destination)
{
    Krelo::Material* material = m_Material;
    // If creation fails the pointer stays null, nothing is drawn, and the next call tries again.
    if (material == nullptr)
    {
        material = Krelo::Material::CreateMaterial(kBlitCopyShader, 13);
        m_Material = material;
    }
    if (material != nullptr)
        BlitThroughMaterial(source, destination, *material, "_CopyTex");
}

void BlitThroughMaterial(RenderTexture* source, RenderTexture* destination, Krelo::Material& material,
                         const char* sourceProperty)
{
    // Target, source binding, full-screen matrices, the material's first pass, one quad.
    RenderTexture::SetActive(destination, -1);
    // A null source binds nothing, so the pass samples whatever the property already held.
    if (source != nullptr)
        source->SetGlobalProperty(Glazewerk::FastPropertyName(sourceProperty));
    GfxDevice& device = GetGfxDevice();
    device.PushMVPMatrices();
    LoadFullScreenOrthoMatrix();
    // A pass that can't be set skips only the quad; the pop below still runs to balance the push.
    if (material.SetPass(0))
        DrawScreenQuad();
    device.PopMVPMatrices();
}
