// The text element: its font and material (the default font filling gaps), the generator set-up, the
// draw in either mode, and its rectangle in window pixels.

#include "Runtime/Camera/RenderLayers/GUIText.h"

#include "External/glazewerk/Library/IntShader.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/DrawUtil.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/VBO.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
// Position and first texture coordinate.
const unsigned kTextChannels = 1u | 8u;

// Shared by all text elements. It is filled on first need, and looked up again if the pointer no
// longer resolves.
PPtr<Font> gDefaultFont;

Font* DefaultFont()
{
    Font* font = gDefaultFont;
    if (font == nullptr)
    {
        // A generator with no font set supplies the default. The result can be null, in which case
        // the next call asks again.
        font = TextMeshGenerator().GetFont();
        gDefaultFont = font;
    }
    return font;
}

// Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
float Nearest(float value)
{
    return std::round(value);
}

Rectf CurrentViewport()
{
    RenderManager* render = GetRenderManager();
    Camera* camera = render != nullptr ? render->GetCurrentCameraPtr() : nullptr;
    // Without a current camera the size is zero, so code that divides by it has to check first.
    return camera != nullptr ? camera->GetScreenViewportRect() : Rectf(0, 0, 0, 0);
}
} // namespace

GUIText::GUIText(ObjectCreationMode mode)
    : GUIElement(mode), m_Alignment(0), m_Anchor(0), m_LineSpacing(1), m_TabSize(4), m_PixelCorrect(true), m_PixelOffset(0, 0),
      m_UpgradeLineSpacing(false)
{
}

// Restores the constructor's layout defaults; text, font and material are not touched here.
void GUIText::Reset()
{
    Super::Reset();
    m_Alignment = 0;
    m_Anchor = 0;
    m_LineSpacing = 1;
    m_TabSize = 4;
    m_PixelCorrect = true;
    m_PixelOffset = Vector2f(0, 0);
}

void GUIText::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Older data stored the spacing on top of the font's own; a font spacing of 0 keeps the value.
    if (m_UpgradeLineSpacing)
    {
        // Cleared before the conversion so that a later awake does not convert the already
        // relative value again.
        m_UpgradeLineSpacing = false;
        m_LineSpacing = RelativeLineSpacing(GetFont(), m_LineSpacing);
    }
}

void GUIText::SetFont(PPtr<Font> font)
{
    m_Font = font;
    SetDirty();
}

void GUIText::SetMaterial(Krelo::Material* material)
{
    m_Material = material;
    SetDirty();
}

// Falls back to the default font regardless of materials, and can still return null when that font
// cannot be found.
Font* GUIText::GetFont() const
{
    Font* font = m_Font;
    return font != nullptr ? font : DefaultFont();
}

// Returns either a complete pair or two nulls, so no caller sees a font without a material. The
// element's own settings win, then the font's own material, then the default font's.
std::pair<Font*, Krelo::Material*> GUIText::GetFontAndMaterial()
{
    Font* font = m_Font;
    Krelo::Material* material = m_Material;
    // Only the element's own font lends its material here; a material set without a font waits to
    // be paired with the default font below.
    if (font != nullptr && material == nullptr)
        material = font->m_DefaultMaterial;
    if (font != nullptr && material != nullptr)
        return std::make_pair(font, material);

    // The default font fills the gaps.
    Font* fallback = gDefaultFont;
    if (fallback == nullptr)
    {
        fallback = DefaultFont();
        if (fallback == nullptr)
        {
            LogString("Couldn't load default font!");
            return std::make_pair(nullptr, nullptr);
        }
    }
    Krelo::Material* fallbackMaterial = fallback->m_DefaultMaterial;
    // The default font must have a material even if the element brings its own; otherwise both
    // results are null.
    if (fallbackMaterial == nullptr)
    {
        LogString("Couldn't load default font material!");
        return std::make_pair(nullptr, nullptr);
    }
    // Each gap is filled separately: an own material without a font is paired with the default
    // font, and a font without any material gets the default font's.
    return std::make_pair(font != nullptr ? font : fallback, material != nullptr ? material : fallbackMaterial);
}

// The material as assigned, possibly null; GetMaterial gives the one that drawing would use.
Krelo::Material* GUIText::GetMaterialReference() const
{
    return m_Material;
}

Krelo::Material* GUIText::GetMaterial()
{
    return GetFontAndMaterial().second;
}

// Drawing and GetScreenRect both set up their generator here, which keeps the hit rectangle in
// step with the drawn text.
void GUIText::Configure(TextMeshGenerator& generator, Font* font) const
{
    generator.SetFont(font);
    generator.SetText(m_Text);
    generator.m_OffsetZ = 0;
    generator.m_Alignment = m_Alignment;
    generator.m_Anchor = m_Anchor;
    // The small size applies only to scaled text in a font that is not a grid font; pixel-correct
    // text and a missing font use 1.
    generator.m_CharacterSize = !m_PixelCorrect && font != nullptr && !font->m_GridFont ? 0.1f : 1.0f;
    generator.m_LineSpacing = m_LineSpacing;
    // Tab size is stored in units of the font's tab width: 4 with a width of 8 gives 32.
    generator.m_TabSize = m_TabSize * (font != nullptr ? font->GetTabWidth() : 0.0f);
    generator.m_PixelCorrect = m_PixelCorrect;
}

// Builds the quads once, then draws them with each pass that can be set. The steps that can fail
// come before the matrices are pushed, so an early return leaves the matrix stack balanced.
void GUIText::RenderGUIElement(Shader* replacementShader, std::string const& replacementTag)
{
    // The font, material and shader; nothing without them.
    if (m_Text.empty())
        return;
    const std::pair<Font*, Krelo::Material*> fontAndMaterial = GetFontAndMaterial();
    Font* font = fontAndMaterial.first;
    Krelo::Material* material = fontAndMaterial.second;
    if (font == nullptr || material == nullptr)
        return;
    int subShader = 0;
    Shader* shader = HandleShaderReplacementAndLOD(material->GetShader(), replacementShader, replacementTag, subShader);
    if (shader == nullptr)
        return;

    // The text's quads into a chunk of the dynamic buffer.
    TextMeshGenerator generator;
    Configure(generator, font);
    // Space is reserved for four vertices and six indices per character, so 10 characters ask for
    // 40 and 60. The cap keeps the request within the generator's limit.
    const int characters = std::min(int(generator.GetText().size()), TextMeshGenerator::kMaxCharacters);
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (characters == 0 ||
        !vbo.GetChunk(kTextChannels, 4 * characters, 6 * characters, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices) ||
        vertices == nullptr || indices == nullptr)
        return;
    int vertexCount = 0, indexCount = 0;
    AABB bounds;
    generator.Generate(static_cast<TextMeshGenerator::Vertex*>(vertices), static_cast<UInt16*>(indices), vertexCount, indexCount, bounds);
    // Closed with the counts Generate reported rather than the reserved maximum, and before any
    // DrawChunk.
    vbo.ReleaseChunk(vertexCount, indexCount);

    // The projection of the mode and the text's world matrix.
    device.PushMVPMatrices();
    Transform* transform = QueryComponent<Transform>();
    const Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    const Rectf viewport = CurrentViewport();
    Matrix4x4f translate, scale;
    if (!m_PixelCorrect)
    {
        LoadFullScreenOrthoMatrix();
        const Vector3f s = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1, 1, 1);
        // The projection works in viewport fractions, so the pixel offset is divided by the
        // viewport size: 40 pixels of 800 add 0.05. A zero-sized viewport drops the offset instead
        // of dividing by zero.
        translate.SetTranslate(Vector3f(p.x + (viewport.width != 0 ? m_PixelOffset.x / viewport.width : 0.0f),
                                        p.y + (viewport.height != 0 ? m_PixelOffset.y / viewport.height : 0.0f), 0));
        scale.SetScale(Vector3f(0.05f * s.x, 0.05f * s.y, 1));
    }
    else
    {
        LoadPixelMatrix(Rectf(0, 0, viewport.width, viewport.height), device, true, false);
        // The position is a fraction of the viewport plus a pixel offset, rounded to a whole
        // pixel: 0.5 of 801 plus 3 is 403.5, which becomes 404.
        translate.SetTranslate(Vector3f(Nearest(m_PixelOffset.x + viewport.width * p.x), Nearest(m_PixelOffset.y + viewport.height * p.y), 0));
        // A pixel scale of 2 halves the quads, and 0 counts as 1. The transform's scale plays no
        // part in this mode.
        const float q = font->GetPixelScale() != 0 ? 1.0f / font->GetPixelScale() : 1.0f;
        scale.SetScale(Vector3f(q, q, 1));
    }
    // Scaling applies to the vertices first, so the translation itself is not scaled.
    const Matrix4x4f world = translate * scale;
    device.SetMatrix(world.GetPtr());
    device.SetAppBlendModes(0, 0);

    // Every pass of the sub-shader over the chunk.
    const int passes = shader->GetGlazewerkShader() != nullptr ? shader->GetGlazewerkShader()->GetSubShader(subShader).GetPassCount() : 0;
    for (int pass = 0; pass < passes; ++pass)
    {
        // A pass that cannot be set is skipped and the remaining ones still draw.
        if (!material->SetPassWithShader(pass, shader, subShader))
            continue;
        // Read after the pass is set, as the channel layout comes from the shader then current.
        const Glazewerk::ChannelAssigns* channels = Shader::s_CurrentShader != nullptr ? Shader::s_CurrentShader->GetChannels() : nullptr;
        vbo.DrawChunk(channels != nullptr ? *channels : DrawUtil::GetCurrentChannels());
    }
    // Balances the push above; nothing between the two returns.
    device.PopMVPMatrices();
}

// Repeats the placement rules of RenderGUIElement on the text's bounding box without generating
// any vertices for drawing.
Rectf GUIText::GetScreenRect(Camera* camera)
{
    // The laid-out text's box.
    Font* font = m_Text.empty() ? nullptr : GetFontAndMaterial().first;
    // The empty rectangle returned here cannot be hit, so an element without text or font is
    // passed over by HitTest.
    if (font == nullptr)
        return Rectf(0, 0, 0, 0);
    TextMeshGenerator generator;
    Configure(generator, font);
    AABB box;
    generator.CalculateBoundingBox(box);
    const Vector3f c = box.m_Center, e = box.m_Extent;
    RenderManager* render = GetRenderManager();
    const Rectf window = render != nullptr ? render->GetWindowRect() : Rectf(0, 0, 0, 0);
    Transform* transform = QueryComponent<Transform>();
    const Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);

    if (!m_PixelCorrect)
    {
        // Viewport units scaled by the transform, then window pixels.
        const Vector3f s = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1, 1, 1);
        // The same 0.05 factor as in drawing; the two must change together.
        const Vector2f k(0.05f * s.x, 0.05f * s.y);
        // The offset is taken as a fraction of the camera's viewport, but the result is spread
        // over the window, the space GUILayer::HitTest uses for its point. An offset of 40 in a
        // 400 wide viewport is 0.1, or 80 pixels of an 800 wide window.
        const Rectf v = camera != nullptr ? camera->GetScreenViewportRect() : window;
        const Vector2f centre((v.width != 0 ? m_PixelOffset.x / v.width : 0.0f) + p.x + k.x * c.x,
                              (v.height != 0 ? m_PixelOffset.y / v.height : 0.0f) + p.y + k.y * c.y);
        const Vector2f half(k.x * e.x, k.y * e.y);
        // The box is held as centre and half size, so the corner is centre minus half and the size
        // is twice the half.
        return Rectf((centre.x - half.x) * window.width, (centre.y - half.y) * window.height, 2 * half.x * window.width,
                     2 * half.y * window.height);
    }
    // Whole pixels at the font's pixel size.
    const Vector2f origin(Nearest(m_PixelOffset.x + window.width * p.x), Nearest(m_PixelOffset.y + window.height * p.y));
    const float q = font->GetPixelScale() != 0 ? 1.0f / font->GetPixelScale() : 1.0f;
    // With an origin of 404, a pixel scale of 2, a box centre of 30 and an extent of 20, the
    // centre lands at 419 and the half size is 10, so the rectangle runs from 409 to 429.
    const Vector2f centre(origin.x + q * c.x, origin.y + q * c.y), half(q * e.x, q * e.y);
    return Rectf(centre.x - half.x, centre.y - half.y, 2 * half.x, 2 * half.y);
}

IMPLEMENT_CLASS(GUIText)
IMPLEMENT_OBJECT_SERIALIZE(GUIText)
