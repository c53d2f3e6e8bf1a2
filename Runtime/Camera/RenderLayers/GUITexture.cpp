// Screen-space texture drawing: the built-in screen-texture shaders and material, the nine-slice
// chunk and the draw.

#include "Runtime/Camera/RenderLayers/GUITexture.h"

#include <cmath>
#include <cstring>

#include "External/glazewerk/Library/FastPropertyName.h"
#include "External/glazewerk/Library/PropertySheet.h"
#include "External/glazewerk/Library/TexEnv.h"
#include "Runtime/Filters/Mesh/DrawUtil.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/VBO.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
#define KRELO_GUI_TEXTURE_SHADER(name, kind)                                                                  \
    "Shader \"" name "\" {\n"                                                                                 \
    "  Properties { _MainTex (\"Texture\", " kind ") = \"\" {} }\n"                                            \
    "  SubShader {\n"                                                                                         \
    "    Tags { \"RenderType\"=\"Overlay\" }\n"                                                               \
    "    Lighting Off Blend SrcAlpha OneMinusSrcAlpha Cull Off ZWrite Off Fog { Mode Off } ZTest Always\n"    \
    "    BindChannels { Bind \"vertex\", vertex Bind \"color\", color Bind \"TexCoord\", texcoord }\n"         \
    "    Pass { SetTexture [_MainTex] { combine primary * texture DOUBLE, primary * texture DOUBLE } }\n"      \
    "  }\n"                                                                                                   \
    "  Fallback off\n"                                                                                        \
    "}\n"

const char* const kGuiTextureShader = KRELO_GUI_TEXTURE_SHADER("__GUI_TEXTURE_2D_SHADER", "2D");
const char* const kGuiRectTextureShader = KRELO_GUI_TEXTURE_SHADER("__GUI_TEXTURE_RECT_SHADER", "RECT");
#undef KRELO_GUI_TEXTURE_SHADER

// Hide flags of generated objects: not saved, not shown.
const int kGeneratedHideFlags = 13;

// Held by reference so that a destroyed built-in material is made again rather than used.
PPtr<Krelo::Material> gGui2DMaterial;
PPtr<Shader> gGui2DShader;
PPtr<Shader> gGuiRectShader;

Glazewerk::FastPropertyName& MainTex()
{
    static Glazewerk::FastPropertyName name("_MainTex");
    return name;
}

// Position, colour and first texture coordinate.
const unsigned kNineSliceChannels = 1u | 4u | 8u;

struct NineSliceVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(NineSliceVertex) == 24, "position, colour and texture coordinate, packed");

// Two triangles per cell, row by row: (k, k + 4, k + 1) and (k + 1, k + 4, k + 5) for k = 4 j + i.
struct NineSliceIndices
{
    UInt16 values[54];
    NineSliceIndices()
    {
        int n = 0;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
            {
                const UInt16 k = UInt16(4 * j + i);
                const UInt16 cell[6] = {k, UInt16(k + 4), UInt16(k + 1), UInt16(k + 1), UInt16(k + 4), UInt16(k + 5)};
                for (UInt16 index : cell)
                    values[n++] = index;
            }
    }
};
const NineSliceIndices kNineSliceIndices;

// Nearest integer, halves away from zero, of an edge nudged by 0.001.
float EdgePixel(float value)
{
    return std::round(value + 0.001f);
}

bool IsPowerOfTwo(int n)
{
    return (n & (n - 1)) == 0;
}

// The main texture of a sheet; a 2-D texture whose data is padded on the device samples only its data.
void HandleTexture(Krelo::Material& material, Texture& texture)
{
    material.SetTexture(MainTex(), &texture);
    if (texture.GetDimension() != kTexDim2D || (IsPowerOfTwo(texture.GetDataWidth()) && IsPowerOfTwo(texture.GetDataHeight())))
        return;
    Glazewerk::TexEnv* env = material.GetProperties().GetTexEnv(MainTex());
    if (env == nullptr)
        return;
    const int limit = texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
    const int gw = texture.GetGLWidth() >> limit, gh = texture.GetGLHeight() >> limit;
    const int dw = texture.GetDataWidth() >> limit, dh = texture.GetDataHeight() >> limit;
    const float su = gw > 0 ? float(dw) / float(gw) : 1.0f;
    const float sv = gh > 0 ? float(dh) / float(gh) : 1.0f;
    env->OverrideTextureInfo(SInt32(texture.GetUnscaledGLTextureName()), su * texture.GetUVScaleX(),
                             sv * texture.GetUVScaleY());
}
} // namespace

void InitializeGuiShaders()
{
    if (static_cast<Krelo::Material*>(gGui2DMaterial) != nullptr)
        return;
    Krelo::Material* material = Krelo::Material::CreateMaterial(kGuiTextureShader, kGeneratedHideFlags);
    gGui2DMaterial = material;
    gGui2DShader = material != nullptr ? material->GetShader() : nullptr;
    Krelo::Material* rect = Krelo::Material::CreateMaterial(kGuiRectTextureShader, kGeneratedHideFlags);
    gGuiRectShader = rect != nullptr ? rect->GetShader() : nullptr;
}

Krelo::Material* GetGuiTextureMaterial()
{
    InitializeGuiShaders();
    return gGui2DMaterial;
}

void CleanupGuiShaders()
{
    gGui2DMaterial = PPtr<Krelo::Material>();
    gGui2DShader = PPtr<Shader>();
    gGuiRectShader = PPtr<Shader>();
}

bool FillGuiTextureVBOChunkInverted(const Rectf& screen, Texture& texture, const Rectf& source, int left, int right,
                                    int bottom, int top, ColorRGBA32 color)
{
    const int dataWidth = texture.GetDataWidth(), dataHeight = texture.GetDataHeight();
    const float tu = dataWidth > 0 ? 1.0f / float(dataWidth) : 0.0f;
    const float tv = dataHeight > 0 ? 1.0f / float(dataHeight) : 0.0f;

    // Columns left to right; rows from the bottom edge (the larger y) up to the top edge.
    const float x0 = EdgePixel(screen.x), x3 = EdgePixel(screen.x + screen.width);
    const float xs[4] = {x0, x0 + float(left), x3 - float(right), x3};
    const float us[4] = {source.x, source.x + float(left) * tu, source.x + source.width - float(right) * tu,
                         source.x + source.width};
    const float y0 = EdgePixel(screen.y + screen.height), y3 = EdgePixel(screen.y);
    const float ys[4] = {y0, y0 - float(bottom), y3 + float(top), y3};
    const float vs[4] = {source.y, source.y + float(bottom) * tv, source.y + source.height - float(top) * tv,
                         source.y + source.height};

    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(kNineSliceChannels, 16, 54, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices) ||
        vertices == nullptr || indices == nullptr)
        return false;
    NineSliceVertex* out = static_cast<NineSliceVertex*>(vertices);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            out[4 * j + i] = NineSliceVertex{xs[i], ys[j], 0.0f, color, us[i], vs[j]};
    std::memcpy(indices, kNineSliceIndices.values, sizeof kNineSliceIndices.values);
    vbo.ReleaseChunk(16, 54);
    return true;
}

void DrawGUITexture(const Rectf& screen, Texture* texture, const Rectf& source, int left, int right, int top,
                    int bottom, ColorRGBA32 color, Krelo::Material* material)
{
    // The built-in material, the texture and the geometry.
    InitializeGuiShaders();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (!FillGuiTextureVBOChunkInverted(screen, *texture, source, left, right, bottom, top, color))
        return;
    if (material == nullptr)
        material = gGui2DMaterial;
    if (material == nullptr)
        return;
    HandleTexture(*material, *texture);

    // Every pass of the material over the chunk.
    GfxDevice& device = GetGfxDevice();
    device.SetAppBlendModes(0, 0);
    DynamicVBO& vbo = device.GetDynamicVBO();
    const int passes = material->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
    {
        if (!material->SetPass(pass))
            continue;
        Shader* shader = material->GetShader();
        const Glazewerk::ChannelAssigns* channels = shader != nullptr ? shader->GetChannels() : nullptr;
        vbo.DrawChunk(channels != nullptr ? *channels : DrawUtil::GetCurrentChannels());
    }
}

void DrawGUITexture(const Rectf& screen, Texture* texture, int left, int right, int top, int bottom,
                    ColorRGBA32 color, Krelo::Material* material)
{
    DrawGUITexture(screen, texture, Rectf(0, 0, 1, 1), left, right, top, bottom, color, material);
}

void DrawGUITexture(const Rectf& screen, Texture* texture, ColorRGBA32 color, Krelo::Material* material)
{
    DrawGUITexture(screen, texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, material);
}
