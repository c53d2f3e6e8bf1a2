// The image element (its rectangle, property sheet and draw) and screen-space texture drawing: the
// built-in screen-texture shaders and material, the nine-slice chunks and the draw.

#include "Runtime/Camera/RenderLayers/GUITexture.h"

#include <cmath>
#include <cstring>

#include "External/glazewerk/Library/FastPropertyName.h"
#include "External/glazewerk/Library/PropertySheet.h"
#include "External/glazewerk/Library/TexEnv.h"
#include "External/glazewerk/Library/IntShader.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/DrawUtil.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/VBO.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Draws textures as nine-slice images, either at once into a rectangle given by the caller or for
// a GUITexture element that derives its rectangle from its transform. Both paths make the shared
// built-in shaders on demand, fill one chunk of the device's dynamic vertex buffer, and draw that
// chunk again for each pass that can be set. The immediate path puts the texture into a material.
// The element path keeps a property sheet of its own, rebuilt when the texture, its size or its
// mip limit changes. The buffer is shared, so a filled chunk has to be drawn before the next fill.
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

// The two shaders differ only in name and in the kind of _MainTex, so a change to the macro's
// state or combiner affects both.
const char* const kGuiTextureShader = KRELO_GUI_TEXTURE_SHADER("__GUI_TEXTURE_2D_SHADER", "2D");
const char* const kGuiRectTextureShader = KRELO_GUI_TEXTURE_SHADER("__GUI_TEXTURE_RECT_SHADER", "RECT");
#undef KRELO_GUI_TEXTURE_SHADER

// Hide flags of generated objects: not saved, not shown.
const int kGeneratedHideFlags = 13;

// Held by reference so that a destroyed built-in material is made again rather than used.
PPtr<Krelo::Material> gGui2DMaterial;
PPtr<Shader> gGui2DShader;
PPtr<Shader> gGuiRectShader;

// The name is built on the first call and shared afterwards, which avoids constructing it at
// static initialization.
Glazewerk::FastPropertyName& MainTex()
{
    static Glazewerk::FastPropertyName name("_MainTex");
    return name;
}

// Position, colour and first texture coordinate.
const unsigned kNineSliceChannels = 1u | 4u | 8u;

struct NineSliceVertex
{
    // The field order is the memory layout written to the buffer and has to agree with
    // kNineSliceChannels: 12 bytes of position, 4 of colour, 8 of texture coordinate, 24 in all.
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(NineSliceVertex) == 24, "position, colour and texture coordinate, packed");

// Two triangles per cell, row by row: (k, k + 4, k + 1) and (k + 1, k + 4, k + 5) for k = 4 j + i.
struct NineSliceIndices
{
    // 3 x 3 cells of 6 indices. The first cell gives 0, 4, 1, 1, 4, 5 and the last (k = 10) gives
    // 10, 14, 11, 11, 14, 15, so the highest index is 15, the last of the 16 vertices.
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
    // The nudge settles values that arithmetic left just under a half: 10.4995 becomes 10.5005 and
    // rounds to 11 instead of 10.
    return std::round(value + 0.001f);
}

bool IsPowerOfTwo(int n)
{
    // Clearing the lowest set bit leaves nothing for a power of two: 64 & 63 is 0, while 100 & 99
    // is 96. Zero also passes, which matters for an element whose cached size is not yet filled
    // in.
    return (n & (n - 1)) == 0;
}

// A 2-D texture whose data is padded on the device samples only its data: the sheet's main texture
// environment binds the device texture directly and scales the coordinates to the data.
void OverrideTexture(Glazewerk::PropertySheet& sheet, Texture& texture)
{
    Glazewerk::TexEnv* env = sheet.GetTexEnv(MainTex());
    if (env == nullptr)
        return;
    // Sizes are shifted by the master limit only for mip-mapped textures, so that the ratios below
    // compare data and device sizes at the same level.
    const int limit = texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
    const int gw = texture.GetGLWidth() >> limit, gh = texture.GetGLHeight() >> limit;
    const int dw = texture.GetDataWidth() >> limit, dh = texture.GetDataHeight() >> limit;
    // Data 100 texels wide in a device texture of 128 gives 100 / 128 = 0.78125, so coordinate 1
    // lands on the edge of the data and not in the padding. The test covers a device size that is
    // zero or was shifted down to zero.
    const float su = gw > 0 ? float(dw) / float(gw) : 1.0f;
    const float sv = gh > 0 ? float(dh) / float(gh) : 1.0f;
    env->OverrideTextureInfo(SInt32(texture.GetUnscaledGLTextureName()), su * texture.GetUVScaleX(),
                             sv * texture.GetUVScaleY());
}

// The main texture of a material, with the override for a non-power-of-two 2-D texture.
void HandleTexture(Krelo::Material& material, Texture& texture)
{
    // The texture is assigned first, because the override edits the environment that the
    // material's sheet holds for _MainTex. The assignment stays in the material after the draw.
    material.SetTexture(MainTex(), &texture);
    if (texture.GetDimension() != kTexDim2D || (IsPowerOfTwo(texture.GetDataWidth()) && IsPowerOfTwo(texture.GetDataHeight())))
        return;
    OverrideTexture(material.GetProperties(), texture);
}

// A texture without mip maps reports 0 whatever the master limit is, so changing that limit does
// not make its element rebuild the sheet.
int EffectiveLimit(Texture const& texture)
{
    return texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
}

// The vertices of a nine-slice chunk: columns xs, rows ys (bottom to top of the texture), row by row.
bool FillNineSlice(const float xs[4], const float us[4], const float ys[4], const float vs[4], ColorRGBA32 color)
{
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // On failure nothing has been written, and the callers give up their draw.
    if (!vbo.GetChunk(kNineSliceChannels, 16, 54, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices) ||
        vertices == nullptr || indices == nullptr)
        return false;
    NineSliceVertex* out = static_cast<NineSliceVertex*>(vertices);
    // Vertex 4 * j + i is column i of row j, the numbering that the index table relies on.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            out[4 * j + i] = NineSliceVertex{xs[i], ys[j], 0.0f, color, us[i], vs[j]};
    std::memcpy(indices, kNineSliceIndices.values, sizeof kNineSliceIndices.values);
    // The counts match those requested from GetChunk. The chunk is released here, before the
    // callers issue DrawChunk.
    vbo.ReleaseChunk(16, 54);
    return true;
}
} // namespace

void InitializeGuiShaders()
{
    // Only the 2-D material is tested, so it stands for the whole set: if it could not be made or
    // has been destroyed, the next call makes both shaders again.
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
    // Clearing this reference is what makes the next InitializeGuiShaders build everything anew.
    gGui2DMaterial = PPtr<Krelo::Material>();
    gGui2DShader = PPtr<Shader>();
    gGuiRectShader = PPtr<Shader>();
}

namespace
{
// A nine-slice in element coordinates (texture rows up from the rectangle's smaller y) or, inverted, in
// GUI coordinates (texture rows up from its larger y, so that the image stays upright on a y-down screen).
bool FillChunk(const Rectf& screen, Texture& texture, const Rectf& source, int left, int right, int top, int bottom, ColorRGBA32 color,
               bool inverted)
{
    const int dataWidth = texture.GetDataWidth(), dataHeight = texture.GetDataHeight();
    // Borders are counted in texels of the data, not of the padded device texture. The padding is
    // handled later by the texture environment's scale.
    const float tu = dataWidth > 0 ? 1.0f / float(dataWidth) : 0.0f;
    const float tv = dataHeight > 0 ? 1.0f / float(dataHeight) : 0.0f;
    // Both edges are rounded separately instead of rounding the width, so rectangles with a common
    // edge coordinate meet on the same pixel. With x = 0.4 and width 10.2 the edges are 0 and 11.
    const float x0 = EdgePixel(screen.x), x3 = EdgePixel(screen.x + screen.width);
    // Example: edges 10 and 110 with borders of 10 give columns 10, 20, 100, 110. For a texture 64
    // wide and the full source, us is 0, 0.15625, 0.84375, 1. Borders are not clamped, so left +
    // right beyond the width makes the inner columns cross.
    const float xs[4] = {x0, x0 + float(left), x3 - float(right), x3};
    const float us[4] = {source.x, source.x + float(left) * tu, source.x + source.width - float(right) * tu,
                         source.x + source.width};
    const float near = EdgePixel(inverted ? screen.y + screen.height : screen.y);
    const float far = EdgePixel(inverted ? screen.y : screen.y + screen.height);
    const float toFar = inverted ? -1.0f : 1.0f;
    // Row 0 is the bottom of the texture in both modes. Inverted, with y = 20, height 50, bottom 5
    // and top 8, near is 70 and far is 20, giving rows 70, 65, 28, 20.
    const float ys[4] = {near, near + toFar * float(bottom), far - toFar * float(top), far};
    const float vs[4] = {source.y, source.y + float(bottom) * tv, source.y + source.height - float(top) * tv,
                         source.y + source.height};
    return FillNineSlice(xs, us, ys, vs, color);
}
} // namespace

bool FillGuiTextureVBOChunkInverted(const Rectf& screen, Texture& texture, const Rectf& source, int left, int right,
                                    int bottom, int top, ColorRGBA32 color)
{
    // This function takes bottom before top, whereas FillChunk takes top before bottom. All are
    // ints, so the compiler would not notice a swap.
    return FillChunk(screen, texture, source, left, right, top, bottom, color, true);
}

bool FillGuiTextureVBOChunk(const Rectf& screen, Texture& texture, const Rectf& source, int left, int right, int top,
                            int bottom, ColorRGBA32 color)
{
    return FillChunk(screen, texture, source, left, right, top, bottom, color, false);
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
    // Filled in GUI coordinates, with bottom passed before top as this variant expects.
    if (!FillGuiTextureVBOChunkInverted(screen, *texture, source, left, right, bottom, top, color))
        return;
    if (material == nullptr)
        material = gGui2DMaterial;
    // Still null when the built-in material could not be made.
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
        // A pass that cannot be set is skipped, and the remaining ones are still tried.
        if (!material->SetPass(pass))
            continue;
        Shader* shader = material->GetShader();
        const Glazewerk::ChannelAssigns* channels = shader != nullptr ? shader->GetChannels() : nullptr;
        // The channels are read after SetPass, for each pass, with the current ones as a fallback
        // when the shader supplies none.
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
    // With zero borders the outer columns and rows coincide, so eight of the nine cells have no
    // area and the middle one covers the whole rectangle.
    DrawGUITexture(screen, texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, material);
}

GUITexture::GUITexture(ObjectCreationMode mode)
    : GUIElement(mode), m_LeftBorder(0), m_RightBorder(0), m_TopBorder(0), m_BottomBorder(0), m_PixelInset(0, 0, 0, 0),
      m_Color(0.5f, 0.5f, 0.5f, 0.5f), m_Sheet(nullptr), m_CachedTextureWidth(0), m_CachedTextureHeight(0),
      m_CachedTextureLimit(Texture::GetMasterTextureLimit())
{
}

GUITexture::~GUITexture()
{
    // The element owns its sheet, which BuildSheet also deletes when it makes a new one.
    delete m_Sheet;
}

void GUITexture::CleanupClass()
{
    CleanupGuiShaders();
}

void GUITexture::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
    m_PixelInset = Rectf(0, 0, 0, 0);
}

void GUITexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // After construction the cached size is still 0 x 0, which counts as a power of two, so this
    // sheet gets no override. The first render sees the size differ and rebuilds it.
    BuildSheet();
}

Texture* GUITexture::GetTexture() const
{
    return m_Texture;
}

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = texture;
    if (texture != nullptr)
    {
        // The cache is updated before BuildSheet, which decides on the override from the cached
        // size.
        m_CachedTextureWidth = texture->GetDataWidth();
        m_CachedTextureHeight = texture->GetDataHeight();
    }
    // For a texture this equals EffectiveLimit, so the next render does not rebuild the sheet
    // needlessly.
    m_CachedTextureLimit = texture != nullptr && !texture->HasMipMap() ? 0 : Texture::GetMasterTextureLimit();
    BuildSheet();
}

void GUITexture::SetColor(ColorRGBAf const& color)
{
    m_Color = color;
    BuildSheet();
    SetDirty();
}

void GUITexture::BuildSheet()
{
    // A sheet of the shader for the texture's dimension; the previous sheet stays without a texture.
    InitializeGuiShaders();
    Texture* texture = m_Texture;
    if (texture == nullptr)
        return;
    // DrawGUITexture picks the element's own shader by the same test, and the two have to stay in
    // step so that the sheet belongs to the shader it is used with.
    Shader* shader = texture->GetDimension() == kTexDim2D ? static_cast<Shader*>(gGui2DShader) : static_cast<Shader*>(gGuiRectShader);
    if (shader == nullptr)
        return;
    // The old sheet is deleted only once a texture and a shader are known, so the early returns
    // above leave it in place.
    delete m_Sheet;
    m_Sheet = shader->MakeProperties();
    if (m_Sheet == nullptr)
        return;
    m_Sheet->SetTexture(MainTex(), texture->GetInstanceID());
    if (texture->GetDimension() == kTexDim2D && (!IsPowerOfTwo(m_CachedTextureWidth) || !IsPowerOfTwo(m_CachedTextureHeight)))
        OverrideTexture(*m_Sheet, *texture);
}

Rectf GUITexture::CalculateDrawBox(Rectf const& viewport) const
{
    Transform* transform = QueryComponent<Transform>();
    const Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    const Vector3f s = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1, 1, 1);
    // Example: position 0.5, scale 0.5, a viewport 800 wide and an inset of x = 10, width = -20
    // give a left edge of 10 + 0.25 * 800 = 210, a right edge of -10 + 0.75 * 800 = 590 and so a
    // width of 380. With zero scale the size is that of the inset alone.
    const float x = m_PixelInset.x + (p.x - 0.5f * s.x) * viewport.width;
    const float y = m_PixelInset.y + (p.y - 0.5f * s.y) * viewport.height;
    return Rectf(x, y, m_PixelInset.x + m_PixelInset.width + (p.x + 0.5f * s.x) * viewport.width - x,
                 m_PixelInset.y + m_PixelInset.height + (p.y + 0.5f * s.y) * viewport.height - y);
}

Rectf GUITexture::GetScreenRect(Camera* camera)
{
    if (camera != nullptr)
        return CalculateDrawBox(camera->GetScreenViewportRect());
    RenderManager* render = GetRenderManager();
    // Without a camera the window stands in for the viewport. Without a render manager the
    // viewport is empty and only the pixel inset remains.
    return CalculateDrawBox(render != nullptr ? render->GetZeroBaseWindowRect() : Rectf(0, 0, 0, 0));
}

void GUITexture::RenderGUIElement(Shader* replacementShader, std::string const& replacementTag)
{
    // The texture, with the sheet rebuilt when its size or the effective limit changed.
    Texture* texture = m_Texture;
    if (texture == nullptr)
        return;
    const int width = texture->GetDataWidth(), height = texture->GetDataHeight(), limit = EffectiveLimit(*texture);
    // Comparing at each render catches a texture that was resized, or a master limit that changed,
    // without SetTexture being called.
    if (width != m_CachedTextureWidth || height != m_CachedTextureHeight || limit != m_CachedTextureLimit)
    {
        m_CachedTextureWidth = width;
        m_CachedTextureHeight = height;
        m_CachedTextureLimit = limit;
        BuildSheet();
    }

    // The current camera's viewport in pixels, drawn into with the matrices saved around it.
    RenderManager* render = GetRenderManager();
    Camera* camera = render != nullptr ? render->GetCurrentCameraPtr() : nullptr;
    const Rectf viewport = camera != nullptr ? camera->GetScreenViewportRect() : Rectf(0, 0, 0, 0);
    GfxDevice& device = GetGfxDevice();
    device.PushMVPMatrices();
    // The matrix starts at 0, 0 because CalculateDrawBox returns a rectangle relative to the
    // viewport's corner.
    LoadPixelMatrix(Rectf(0, 0, viewport.width, viewport.height), device, true, false);
    DrawGUITexture(CalculateDrawBox(viewport), replacementShader, replacementTag);
    device.PopMVPMatrices();
}

void GUITexture::DrawGUITexture(Rectf const& rect, Shader* replacementShader, std::string const& replacementTag)
{
    // The element's shader, or the replacement.
    InitializeGuiShaders();
    Texture* texture = m_Texture;
    if (texture == nullptr)
        return;
    Shader* own = texture->GetDimension() == kTexDim2D ? static_cast<Shader*>(gGui2DShader) : static_cast<Shader*>(gGuiRectShader);
    int subShader = 0;
    // Also sets subShader, which selects the passes counted and set below.
    Shader* shader = HandleShaderReplacementAndLOD(own, replacementShader, replacementTag, subShader);
    if (shader == nullptr || shader->GetGlazewerkShader() == nullptr)
        return;
    // The shader only borrows the sheet. Each exit from here on sets it back to null, since the
    // element may delete the sheet later.
    shader->GetGlazewerkShader()->SetCurrentSheet(m_Sheet);

    // The nine-slice in element coordinates, every pass of the sub-shader over it.
    GfxDevice& device = GetGfxDevice();
    device.SetAppBlendModes(0, 0);
    // The tint travels in the vertices, not in the sheet.
    const ColorRGBA32 color(m_Color);
    if (!FillGuiTextureVBOChunk(rect, *texture, Rectf(0, 0, 1, 1), m_LeftBorder, m_RightBorder, m_TopBorder, m_BottomBorder, color))
    {
        shader->GetGlazewerkShader()->SetCurrentSheet(nullptr);
        return;
    }
    DynamicVBO& vbo = device.GetDynamicVBO();
    const int passes = shader->GetGlazewerkShader()->GetSubShader(subShader).GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
    {
        if (!shader->SetPass(subShader, pass))
            continue;
        const Glazewerk::ChannelAssigns* channels = shader->GetChannels();
        vbo.DrawChunk(channels != nullptr ? *channels : DrawUtil::GetCurrentChannels());
    }
    shader->GetGlazewerkShader()->SetCurrentSheet(nullptr);
}

IMPLEMENT_CLASS_HAS_INIT(GUITexture)
IMPLEMENT_OBJECT_SERIALIZE(GUITexture)
