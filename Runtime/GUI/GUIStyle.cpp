// The native GUI style: state selection, background, content placement (image and text), text cursor and
// selection bars, measuring through the text mesh cache, and the process-wide tints, fonts, clip
// rectangle, clip texture and the two clipping GUI materials.

#include "Runtime/GUI/GUIStyle.h"

#include "External/glazewerk/Library/FastPropertyName.h"
#include "External/glazewerk/Library/GlobalPropertySheet.h"
#include "External/glazewerk/Library/TexEnv.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
// Images and backgrounds: primary colour times the texture, then cut by the clip texture's alpha.
const char* const kGUIShaderString =
    "Shader \"__GUI_SHADER_TEXTURECLIP\" {\n"
    "  Properties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n"
    "  SubShader {\n"
    "    Lighting Off Blend SrcAlpha OneMinusSrcAlpha Cull Off ZWrite Off Fog { Mode Off } ZTest Always\n"
    "    BindChannels { Bind \"vertex\", vertex Bind \"color\", color Bind \"TexCoord\", texcoord }\n"
    "    Pass {\n"
    "      SetTexture [_MainTex] { combine primary * texture }\n"
    "      SetTexture [_GUIClipTexture] { matrix [_GUIClipTextureMatrix] combine previous, previous * texture alpha }\n"
    "    }\n"
    "  }\n"
    "  SubShader {\n"
    "    Lighting Off Cull Off ZWrite Off Fog { Mode Off } ZTest Always\n"
    "    BindChannels { Bind \"vertex\", vertex Bind \"color\", color Bind \"TexCoord\", texcoord }\n"
    "    Pass { ColorMask A SetTexture [_MainTex] { combine primary * texture } }\n"
    "    Pass { ColorMask A Blend DstAlpha Zero SetTexture [_GUIClipTexture] { matrix [_GUIClipTextureMatrix] combine texture, texture alpha } }\n"
    "    Pass { ColorMask RGB Blend DstAlpha OneMinusDstAlpha SetTexture [_MainTex] { combine primary * texture } }\n"
    "  }\n"
    "}\n";

// Text: the colour property with the font texture's alpha, then cut by the clip texture's alpha.
const char* const kGUITextShaderString =
    "Shader \"__GUI_SHADER_TEXTURECLIP\" {\n"
    "  Properties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n"
    "  SubShader {\n"
    "    Lighting Off Blend SrcAlpha OneMinusSrcAlpha Cull Off ZWrite Off Fog { Mode Off } ZTest Always\n"
    "    Pass {\n"
    "      SetTexture [_MainTex] { constantColor [_Color] combine constant, constant * texture alpha }\n"
    "      SetTexture [_GUIClipTexture] { matrix [_GUIClipTextureMatrix] combine previous, previous * texture alpha }\n"
    "    }\n"
    "  }\n"
    "  SubShader {\n"
    "    Lighting Off Cull Off ZWrite Off Fog { Mode Off } ZTest Always\n"
    "    Pass { ColorMask A SetTexture [_MainTex] { constantColor [_Color] combine constant * texture alpha, constant * texture alpha } }\n"
    "    Pass { ColorMask A Blend DstAlpha Zero SetTexture [_GUIClipTexture] { matrix [_GUIClipTextureMatrix] combine previous, previous * texture alpha } }\n"
    "    Pass { ColorMask RGB Blend DstAlpha OneMinusDstAlpha SetTexture [_MainTex] { constantColor [_Color] combine constant * texture } }\n"
    "  }\n"
    "}\n";

const int kGeneratedHideFlags = 13;
// Every call that measures or draws text passes this same value, so tabs take the same room in
// both.
const float kTabSize = 16.0f;

// State shared by every style in the process. The shaders take the clipping from the shared
// property sheet, so clipRect here is the record of what was last set, and clipMatrixSheet tells
// whether the sheet can be trusted to still match it.
struct StyleGlobals
{
    // This tint multiplies backgrounds, text, images, the cursor and the selection alike.
    // backgroundColor multiplies backgrounds only, contentColor text and images only.
    ColorRGBAf color{1, 1, 1, 1};
    ColorRGBAf backgroundColor{1, 1, 1, 1};
    ColorRGBAf contentColor{1, 1, 1, 1};
    bool enabled = true;
    Rectf clipRect{0, 0, 0, 0};
    // The sheet known to hold the clip rectangle's matrix, while it is kept.
    Glazewerk::GlobalPropertySheet* clipMatrixSheet = nullptr;
    // While this is false, SetGUIClipRect leaves clipMatrixSheet null, so its shortcut for an
    // unchanged rectangle can't be taken.
    bool keepClipMatrix = false;
    PPtr<Font> defaultFont;
    PPtr<Font> builtinFont;
    PPtr<Texture2D> clipTexture;
    PPtr<Krelo::Material> material;
    PPtr<Krelo::Material> textMaterial;
    std::string copyBuffer;
};

// The object is built on first use and never deleted, so code that runs during static destruction
// at exit can still reach it.
StyleGlobals& Globals()
{
    static StyleGlobals* globals = new StyleGlobals();
    return *globals;
}

// The index must follow the order of the enum below: a name added to the array needs its
// enumerator at the same place.
Glazewerk::FastPropertyName& Name(int which)
{
    static Glazewerk::FastPropertyName names[] = {Glazewerk::FastPropertyName("_GUIClipTexture"),
                                                  Glazewerk::FastPropertyName("_GUIClipTextureMatrix"),
                                                  Glazewerk::FastPropertyName("_Color"), Glazewerk::FastPropertyName("_MainTex")};
    return names[which];
}
enum
{
    kClipTextureName,
    kClipMatrixName,
    kColorName,
    kMainTexName
};

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
float Nearest(float value)
{
    return std::round(value);
}

ColorRGBAf Multiply(ColorRGBAf const& a, ColorRGBAf const& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// A disabled GUI keeps its colours and halves the alpha, so an alpha of 0.8 becomes 0.4. Applied
// after the tints are multiplied.
ColorRGBAf Dimmed(ColorRGBAf color)
{
    if (!Globals().enabled)
        color.a *= 0.5f;
    return color;
}

// The slot is read on each call and filled only when it holds no material, so the shader source is
// handed over just for the first creation or when the slot reads null again.
Krelo::Material* MakeMaterial(PPtr<Krelo::Material>& slot, char const* source)
{
    Krelo::Material* material = slot;
    if (material == nullptr)
    {
        material = Krelo::Material::CreateMaterial(source, kGeneratedHideFlags);
        slot = material;
    }
    // Called for its side effect: both shaders sample _GUIClipTexture, and this creates the
    // texture and binds it in the shared sheet if that hasn't happened yet.
    GUIStyle::GetGUIClipTexture();
    return material;
}

Krelo::Material* GUIMaterial()
{
    return MakeMaterial(Globals().material, kGUIShaderString);
}

Krelo::Material* GUITextMaterial()
{
    return MakeMaterial(Globals().textMaterial, kGUITextShaderString);
}

// The font is the one a default-constructed TextMeshGenerator reports. A null result isn't
// remembered as final, so the next call asks again.
Font* BuiltinFont()
{
    StyleGlobals& g = Globals();
    Font* font = g.builtinFont;
    if (font == nullptr)
    {
        font = TextMeshGenerator().GetFont();
        g.builtinFont = font;
    }
    return font;
}

// The image size, or (0, 0) without an image.
Vector2f ImageSize(Texture* image)
{
    return image != nullptr ? Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight())) : Vector2f(0, 0);
}

// Used for image scales: the upper limit keeps images from being enlarged, and the lower one turns
// negative room into a scale of 0.
float Clamp01(float value)
{
    return std::max(0.0f, std::min(1.0f, value));
}

// Rectangles that don't meet give a zero size, never a negative one: (0, 0, 10, 10) with (20, 5,
// 10, 10) gives (20, 5, 0, 5).
Rectf Intersect(Rectf const& a, Rectf const& b)
{
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return Rectf(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

// The size of text and image together for an image position: 0 side by side, 1 stacked, 2 the image, 3
// the text.
Vector2f CombinedSize(int imagePosition, Vector2f const& text, Vector2f const& image)
{
    switch (imagePosition)
    {
    case 0:
        // For text of 40 x 12 and an image of 16 x 16 this gives 56 x 16; stacked, the same pair
        // gives 40 x 28.
        return Vector2f(text.x + image.x, std::max(text.y, image.y));
    case 1:
        return Vector2f(std::max(text.x, image.x), text.y + image.y);
    case 2:
        return image;
    case 3:
        return text;
    default:
        return Vector2f(0, 0);
    }
}

// Restores the clip rectangle at the end of a scope that changed it.
struct ClipRectScope
{
    // The rectangle is saved even if Set is never called, because users of the scope also read
    // saved as the enclosing clip rectangle.
    ClipRectScope() : saved(Globals().clipRect) {}
    ~ClipRectScope()
    {
        // Without a Set there is nothing to undo, and the shared matrix is left alone. Running in
        // the destructor covers the early returns in DrawTextSelection.
        if (changed)
            GUIStyle::SetGUIClipRect(saved);
    }
    void Set(Rectf const& rect)
    {
        changed = true;
        GUIStyle::SetGUIClipRect(rect);
    }
    Rectf saved;
    bool changed = false;
};
} // namespace

// This decides whether GetGuiStyleState may pick a state at all: one without a background is
// passed over together with its text colour.
bool GUIStyleState::HasBackground() const
{
    return static_cast<Texture2D*>(m_Background) != nullptr;
}

// A fixed width or height of 0 means that side isn't fixed; the layout and measuring methods test
// for exactly that value.
GUIStyle::GUIStyle()
    : m_Alignment(0), m_WordWrap(false), m_Clipping(0), m_ImagePosition(0), m_ContentOffset(0, 0), m_FixedWidth(0), m_FixedHeight(0)
{
}

void GUIStyle::SetColor(ColorRGBAf const& color)
{
    Globals().color = color;
}

void GUIStyle::SetBackgroundColor(ColorRGBAf const& color)
{
    Globals().backgroundColor = color;
}

void GUIStyle::SetContentColor(ColorRGBAf const& color)
{
    Globals().contentColor = color;
}

// Disabling does three things: colours passed through Dimmed lose half their alpha,
// GetGuiStyleState ignores hover, active and focus, and DrawTextSelection draws nothing.
void GUIStyle::SetEnabled(bool enabled)
{
    Globals().enabled = enabled;
}

ColorRGBAf GUIStyle::GetColor()
{
    return Globals().color;
}

bool GUIStyle::GetEnabled()
{
    return Globals().enabled;
}

void GUIStyle::SetDefaultFont(Font* font)
{
    Globals().defaultFont = font != nullptr ? font : BuiltinFont();
}

Font* GUIStyle::GetDefaultFont()
{
    return Globals().defaultFont;
}

Rectf GUIStyle::GetGUIClipRect()
{
    return Globals().clipRect;
}

void GUIStyle::SetGUIClipRect(Rectf const& rect)
{
    // The sheet keeps the matrix: the same rectangle again in one event's delivery (every script's
    // pass begins with the screen's) sets nothing.
    StyleGlobals& g = Globals();
    // The sheet is fetched each time and compared with the remembered one, so a different sheet
    // gets the matrix even when the rectangle is unchanged.
    Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared);
    if (sheet != nullptr && sheet == g.clipMatrixSheet && rect == g.clipRect)
        return;
    g.clipRect = rect;
    g.clipMatrixSheet = g.keepClipMatrix ? sheet : nullptr;

    // Positions inside the rectangle map onto the clip texture's opaque centre, outside onto its ring.
    Matrix4x4f m;
    m.SetIdentity();
    // The rectangle's extent covers half the texture, from 0.25 to 0.75, which is the 2 x 2 centre
    // of the 4 x 4 clip texture. With x = 100 and width = 200, sx is 0.0025 and the offset 0, so
    // position 100 maps to 0.25 and 300 to 0.75. A zero extent takes a scale of 0 instead of
    // dividing by zero.
    const float sx = rect.width != 0 ? 0.5f / rect.width : 0.0f, sy = rect.height != 0 ? 0.5f / rect.height : 0.0f;
    m.Get(0, 0) = sx;
    m.Get(0, 3) = 0.25f - rect.x * sx;
    m.Get(1, 1) = sy;
    m.Get(1, 3) = 0.25f - rect.y * sy;
    m.Get(2, 2) = 0.0f;
    m.Get(2, 3) = 1.0f;
    // Without a sheet only the rectangle is stored. GetGUIClipTexture sets the stored rectangle
    // again once it has made the texture, which brings the matrix into a sheet that appeared
    // later.
    if (sheet != nullptr)
        sheet->SetMatrix(Name(kClipMatrixName), m);
}

void GUIStyle::SetKeepGUIClipRectMatrix(bool keep)
{
    StyleGlobals& g = Globals();
    g.keepClipMatrix = keep;
    g.clipMatrixSheet = nullptr;
}

// Creates the clip texture, binds it in the shared sheet under the name the shaders use, and ties
// it to the clip matrix. The binding is done only when the texture is made; later calls just
// return it.
Texture2D* GUIStyle::GetGUIClipTexture()
{
    StyleGlobals& g = Globals();
    Texture2D* texture = g.clipTexture;
    // While the Texture2D class isn't registered no texture can be made, so this returns null and
    // a later call tries again.
    if (texture != nullptr || Object::ClassIDToRTTI(ClassID(Texture2D)) == nullptr)
        return texture;
    // Transparent on the outer ring, opaque in the 2 x 2 centre; nearest filtering, clamped.
    texture = builtintex::BuildTexture(4, 4, kTexFormatAlpha8, [](Texture2D*, UInt8* pixel, int x, int y, int w, int h) {
        *pixel = (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? 0 : 255;
    });
    // Nearest filtering keeps the cut sharp: smoothing would blend the opaque centre with the
    // transparent ring along the rectangle's edges.
    texture->SetFilterMode(0);
    // Clamping makes positions far outside the rectangle read the transparent ring. If the texture
    // repeated, its opaque centre would show up again there.
    texture->SetWrapMode(1);
    g.clipTexture = texture;
    if (Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared))
    {
        sheet->SetTexture(Name(kClipTextureName), texture->GetInstanceID());
        if (Glazewerk::TexEnv* env = sheet->GetTexEnv(Name(kClipTextureName)))
        {
            // The texture coordinates come from the eye-space position, not from the mesh, so one
            // matrix clips any geometry the GUI materials draw.
            env->SetTexGen(Glazewerk::kTexGenEyeLinear);
            env->SetMatrixName(Name(kClipMatrixName));
        }
    }
    // The rectangle may have been set before there was a sheet to hold its matrix, so the stored
    // one is applied now.
    SetGUIClipRect(g.clipRect);
    return texture;
}

// Returns a pointer into this style, never null. The checks run from weakest to strongest and
// later ones overwrite earlier ones: hover, then keyboard focus, then active. A state takes part
// only if it has a background.
GUIStyleState* GUIStyle::GetGuiStyleState(bool isHover, bool isActive, bool isOn, bool hasKeyboardFocus)
{
    GUIStyleState& normal = isOn ? m_OnNormal : m_Normal;
    GUIStyleState& hover = isOn ? m_OnHover : m_Hover;
    GUIStyleState& active = isOn ? m_OnActive : m_Active;
    GUIStyleState& focused = isOn ? m_OnFocused : m_Focused;
    GUIStyleState* choice = nullptr;
    if (isHover && hover.HasBackground())
        choice = &hover;
    // A focused control without a focused background takes the hover look, even when the pointer
    // isn't over it.
    if (hasKeyboardFocus)
    {
        if (focused.HasBackground())
            choice = &focused;
        else if (hover.HasBackground())
            choice = &hover;
    }
    // Active needs hover as well: a pressed control shows its active state only while the pointer
    // is still over it.
    if (isActive && isHover && active.HasBackground())
        choice = &active;
    // Disabled controls and those with no usable state end here. An "on" control whose m_OnNormal
    // has no background falls back to m_Normal, so a style that defines no "on" states still
    // draws.
    if (!Globals().enabled || choice == nullptr)
        return isOn && !m_OnNormal.HasBackground() ? &m_Normal : &normal;
    return choice;
}

Rectf GUIStyle::ClampRect(Rectf const& rect) const
{
    Rectf r = rect;
    if (m_FixedWidth != 0)
        r.width = m_FixedWidth;
    if (m_FixedHeight != 0)
        r.height = m_FixedHeight;
    return r;
}

// The result may be null, since the built-in font isn't tried here. Unlike RenderText, this leaves
// m_Font as it is.
Font* GUIStyle::GetCurrentFont() const
{
    Font* font = m_Font;
    return font != nullptr ? font : static_cast<Font*>(Globals().defaultFont);
}

void GUIStyle::Draw(Rectf const& rect, UTF16String const& text, Texture* image, bool isHover, bool isActive, bool isOn, bool hasKeyboardFocus)
{
    // The rectangle at its fixed size on whole pixels; background, content.
    Rectf r = ClampRect(rect);
    // Position and size are rounded separately, so the right edge is the sum of two rounded
    // values: x = 10.4 with width 20.4 ends at 30, although 30.8 alone would round to 31.
    r = Rectf(Nearest(r.x), Nearest(r.y), Nearest(r.width), Nearest(r.height));
    GUIStyleState* state = GetGuiStyleState(isHover, isActive, isOn, hasKeyboardFocus);
    DrawBackground(r, *state);
    DrawContent(r, text, image, *state);
}

void GUIStyle::DrawWithTextSelection(Rectf const& rect, UTF16String const& text, Texture* image, bool isHover, bool isActive, bool isOn,
                                     bool hasKeyboardFocus, int cursorIndex, int selectIndex, ColorRGBAf const& cursorColor,
                                     ColorRGBAf const& selectionColor)
{
    // As Draw, with the cursor or selection between the background and the content.
    Rectf r = ClampRect(rect);
    r = Rectf(Nearest(r.x), Nearest(r.y), Nearest(r.width), Nearest(r.height));
    GUIStyleState* state = GetGuiStyleState(isHover, isActive, isOn, hasKeyboardFocus);
    // The GUI shaders neither test nor write depth, so call order alone decides what covers what:
    // the selection bars must come after the background and before the text.
    DrawBackground(r, *state);
    if (hasKeyboardFocus)
        DrawTextSelection(r, text, image, cursorIndex, selectIndex, cursorColor, selectionColor);
    DrawContent(r, text, image, *state);
}

void GUIStyle::DrawBackground(Rectf const& rect, GUIStyleState const& state) const
{
    Texture2D* background = state.m_Background;
    if (background == nullptr)
        return;
    const ColorRGBAf color = Dimmed(Multiply(Globals().color, Globals().backgroundColor));
    // The overflow widens only the drawn image, not the content area: with 2 on the left and
    // right, a rectangle at x = 10 of width 100 is drawn at x = 8 with width 104.
    DrawClippedTexture(m_Overflow.Add(rect), background, float(m_Border.m_Left), float(m_Border.m_Right), float(m_Border.m_Top),
                       float(m_Border.m_Bottom), color);
}

void DrawClippedTexture(Rectf const& rect, Texture* texture, float left, float right, float top, float bottom, ColorRGBAf const& color)
{
    Krelo::Material* material = GUIMaterial();
    if (material == nullptr)
        return;
    DrawGUITexture(rect, texture, int(left), int(right), int(top), int(bottom), ColorRGBA32(color), material);
}

// Drawing, measuring and cursor lookup all get their text mesh here, so they agree on line breaks
// as long as they pass the same rectangle, text and image. Callers must check for null.
TextMeshGenerator2* GUIStyle::GetGenerator(Rectf const& rect, UTF16String const& text, Texture* image)
{
    Font* font = GetCurrentFont();
    // Unwrapped text doesn't depend on the rectangle; a width of 0 asks for no wrapping. This test
    // comes first, so an unwrapped image-only style still gets a generator.
    if (!m_WordWrap)
        return &TextMeshGenerator2::Get(text, font, m_Alignment, 0, kTabSize);
    if (m_ImagePosition == 2)
        return nullptr;
    const Rectf content = m_Padding.Remove(rect);
    float width = content.width;
    const Vector2f imageSize = ImageSize(image);
    if (m_ImagePosition == 0 && image != nullptr && imageSize.x > 0)
    {
        // The text wraps in what a fitted side-by-side image leaves over. With a padded area of
        // 200 x 32 and an image of 64 x 64 the scale is 0.5, the image takes 32 and the text wraps
        // at 168.
        const float scale = Clamp01(std::min(width / imageSize.x, imageSize.y > 0 ? content.height / imageSize.y : 1.0f));
        width -= Nearest(scale * imageSize.x);
    }
    return &TextMeshGenerator2::Get(text, font, m_Alignment, width, kTabSize);
}

// Works in three steps that build on each other: measure text and image, shrink the image to the
// room left, then anchor the combined block and place both parts inside it. The rectangle should
// already be clamped and rounded, as Draw passes it.
GUIStyle::ContentLayout GUIStyle::LayoutContent(Rectf const& rect, UTF16String const& text, Texture* image)
{
    // The content rectangle and the text's and image's sizes.
    const Rectf c = m_Padding.Remove(rect);
    ContentLayout layout{Rectf(0, 0, 0, 0), Rectf(0, 0, 0, 0), Vector2f(0, 0), GetGenerator(rect, text, image)};
    Vector2f textSize(0, 0);
    // Empty text keeps a zero size, and its zero-width rectangle later tells DrawContent to skip
    // it.
    if (m_ImagePosition != 2 && text.length != 0 && layout.generator != nullptr)
        textSize = Vector2f(layout.generator->GetRect().width, layout.generator->GetRect().height);
    Vector2f imageSize = m_ImagePosition != 3 ? ImageSize(image) : Vector2f(0, 0);

    // The image fitted, and the size of the whole content.
    auto fit = [&](float scale) { imageSize = Vector2f(Nearest(scale * imageSize.x), Nearest(scale * imageSize.y)); };
    // The text has priority and the image gets the remaining width. In a 100 x 20 area with text
    // 80 wide, a 40 x 40 image scales by 0.5 to 20 x 20. If the text alone is wider than the area,
    // the scale becomes 0 and the image isn't drawn.
    if (imageSize.x > 0 && m_ImagePosition == 0)
        fit(Clamp01(std::min((c.width - textSize.x) / imageSize.x, c.height / imageSize.y)));
    else if (imageSize.x > 0 && m_ImagePosition == 1)
        fit(Clamp01(std::min(c.width / imageSize.x, (c.height - textSize.y) / imageSize.y)));
    else if (imageSize.x > 0 && m_ImagePosition == 2)
        fit(std::min(1.0f, std::min(c.width / imageSize.x, c.height / imageSize.y)));
    // This must follow the fitting, because the anchoring below needs the image's final size.
    layout.size = CombinedSize(m_ImagePosition, textSize, imageSize);
    Vector2f const& size = layout.size;

    // The anchored origin, then the image's and the text's rectangles.
    static const float kFractions[9][2] = {{0, 0}, {0.5f, 0}, {1, 0}, {0, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {0, 1}, {0.5f, 1}, {1, 1}};
    // Alignments run row by row from top left (0) through the centre (4) to bottom right (8). A
    // value out of that range anchors at the top left instead of reading past the table.
    const float fx = m_Alignment >= 0 && m_Alignment < 9 ? kFractions[m_Alignment][0] : 0.0f;
    const float fy = m_Alignment >= 0 && m_Alignment < 9 ? kFractions[m_Alignment][1] : 0.0f;
    // The fraction is applied to the free space. With c.x = 10, c.width = 100 and centred content
    // 40 wide, the origin is 10 + 0.5 * 60 = 40. Content 140 wide starts at -10 and overhangs
    // equally on both sides.
    const float x0 = Nearest(c.x + fx * (c.width - size.x) + m_ContentOffset.x);
    const float y0 = Nearest(c.y + fy * (c.height - size.y) + m_ContentOffset.y);
    switch (m_ImagePosition)
    {
    case 0:
        // The lower of the two parts is centred vertically against the taller one, and the text
        // begins where the fitted image ends.
        layout.imageRect = Rectf(x0, y0 + (size.y - imageSize.y) / 2, imageSize.x, imageSize.y);
        layout.textRect = Rectf(x0 + imageSize.x, y0 + (size.y - textSize.y) / 2, textSize.x, textSize.y);
        break;
    case 1:
        layout.imageRect = Rectf(x0 + Nearest((size.x - imageSize.x) / 2), y0, imageSize.x, imageSize.y);
        // Stacked and text-only content place the text one pixel further left than the computed
        // spot; the side-by-side case doesn't.
        layout.textRect = Rectf(Nearest(x0 + (size.x - textSize.x) / 2) - 1, y0 + imageSize.y, textSize.x, textSize.y);
        break;
    case 2:
        layout.imageRect = Rectf(x0 + Nearest((size.x - imageSize.x) / 2), y0, imageSize.x, imageSize.y);
        break;
    case 3:
        layout.textRect = Rectf(x0 - 1, y0, textSize.x, textSize.y);
        break;
    default:
        break;
    }
    return layout;
}

void GUIStyle::DrawContent(Rectf const& rect, UTF16String const& text, Texture* image, GUIStyleState const& state)
{
    // The content's place and colours.
    const Rectf c = m_Padding.Remove(rect);
    const ContentLayout layout = LayoutContent(rect, text, image);
    const Vector2f& size = layout.size;
    StyleGlobals& g = Globals();
    // Text starts from the chosen state's colour, while images take only the process-wide tints.
    const ColorRGBAf textColor = Dimmed(Multiply(Multiply(state.m_TextColor, g.color), g.contentColor));
    const ColorRGBAf imageColor = Dimmed(Multiply(g.color, g.contentColor));

    // Content larger than the padded rectangle is cut to it when the style clips.
    ClipRectScope clip;
    // The clip must be set before anything is drawn. Intersecting with the saved rectangle means a
    // style can only narrow the enclosing clip, never draw outside it. Content that fits skips the
    // change of the shared matrix.
    if (m_Clipping != 0 && (size.x > c.width || size.y > c.height))
        clip.Set(Intersect(Rectf(c.x + m_ContentOffset.x, c.y + m_ContentOffset.y, c.width, c.height), clip.saved));
    // A zero width marks a part that isn't drawn. The image is drawn after the text and so covers
    // it where they overlap.
    if (layout.textRect.width != 0 && layout.generator != nullptr)
        RenderText(layout.textRect, *layout.generator, textColor);
    if (layout.imageRect.width != 0)
        DrawClippedTexture(layout.imageRect, image, 0, 0, 0, 0, imageColor);
}

// Settling the font writes to m_Font, so a style without its own font keeps the default it was
// first drawn with, even if the default changes later. The glyphs themselves come from the
// generator's font.
void GUIStyle::RenderText(Rectf const& rect, TextMeshGenerator2& generator, ColorRGBAf const& color)
{
    // The style's font, else the default, else the built-in font.
    if (static_cast<Font*>(m_Font) == nullptr)
        m_Font = Globals().defaultFont;
    if (static_cast<Font*>(m_Font) == nullptr)
    {
        Font* builtin = BuiltinFont();
        m_Font = builtin;
        if (builtin == nullptr || static_cast<Krelo::Material*>(builtin->m_DefaultMaterial) == nullptr)
        {
            LogString("Couldn't load default font or font material!");
            return;
        }
    }
    Font* font = generator.GetFont();
    Krelo::Material* material = GUITextMaterial();
    if (material == nullptr || font == nullptr)
        return;
    // All text shares one material, so the colour and font texture have to be set for each text
    // before its passes are activated.
    material->SetColor(Name(kColorName), color);
    material->SetTexture(Name(kMainTexName), font->GetTexture());

    // The text mesh at the text offset, in the font's pixel scale.
    GfxDevice& device = GetGfxDevice();
    device.SetAppBlendModes(0, 0);
    device.PushMatrix();
    const Vector2f offset = generator.GetTextOffset(rect);
    // A font with a pixel scale of 2 has its mesh drawn at half size. A pixel scale of 0 counts as
    // 1 to avoid a division by zero.
    const float scale = font->GetPixelScale() != 0 ? 1.0f / font->GetPixelScale() : 1.0f;
    Matrix4x4f translate, scaling;
    translate.SetTranslate(Vector3f(offset.x, offset.y, 0));
    scaling.SetScale(Vector3f(scale, scale, 1));
    // The mesh is scaled about its own origin first and then moved, so the offset stays in GUI
    // units and isn't scaled.
    const Matrix4x4f world = translate * scaling;
    device.MultMatrix(world.GetPtr());
    // The mesh is drawn once for each pass: the shader's second SubShader has three, which write
    // alpha, cut it by the clip texture and then blend the colour. A pass that can't be set is
    // skipped.
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
        if (material->SetPass(pass))
            generator.RenderRaw();
    device.PopMatrix();
}

void GUIStyle::DrawTextSelection(Rectf const& rect, UTF16String const& text, Texture* image, int cursorIndex, int selectIndex,
                                 ColorRGBAf const& cursorColor, ColorRGBAf const& selectionColor)
{
    StyleGlobals& g = Globals();
    if (!g.enabled)
        return;
    // The default font is stored in the style here too, since the bars take their height from its
    // line spacing. With no font at all the height is 0.
    if (static_cast<Font*>(m_Font) == nullptr)
        m_Font = g.defaultFont;
    Font* font = m_Font;
    const float lineHeight = font != nullptr ? font->m_LineSpacing : 0.0f;
    Texture2D* white = builtintex::GetWhiteTexture();
    Krelo::Material* material = GUIMaterial();
    if (white == nullptr || material == nullptr)
        return;

    // The padded rectangle, cut to the clip rectangle when the style clips.
    Rectf c = m_Padding.Remove(rect);
    ClipRectScope clip;
    if (m_Clipping != 0)
    {
        // c also supplies the left and right edges of the multi-line bars below, so the clipping
        // and the content offset shift those as well.
        c = Intersect(c, clip.saved);
        c.x += m_ContentOffset.x;
        c.y += m_ContentOffset.y;
        clip.Set(c);
    }

    // One bar for a cursor; one to three for a selection.
    auto bar = [&](Rectf const& r, ColorRGBAf const& color) { DrawGUITexture(r, white, ColorRGBA32(color), material); };
    // Equal indices mean nothing is selected, so a cursor one pixel wide is drawn at that index.
    if (cursorIndex == selectIndex)
    {
        const Vector2f p = GetCursorPixelPosition(rect, text, image, cursorIndex);
        bar(Rectf(p.x, p.y, 1, lineHeight), Multiply(cursorColor, g.color));
        return;
    }
    const ColorRGBAf color = Multiply(selectionColor, g.color);
    // Ordering the indices makes a selection dragged backwards look the same as one dragged
    // forwards.
    const Vector2f p1 = GetCursorPixelPosition(rect, text, image, std::min(cursorIndex, selectIndex));
    const Vector2f p2 = GetCursorPixelPosition(rect, text, image, std::max(cursorIndex, selectIndex));
    if (p1.y == p2.y)
    {
        // The extra pixel includes the column at the end position: from x = 10 to x = 30 the bar
        // is 21 wide.
        bar(Rectf(p1.x, p1.y, p2.x - p1.x + 1, lineHeight), color);
        return;
    }
    // The first line is filled from the selection's start to the right edge of the area.
    bar(Rectf(p1.x, p1.y, c.x + c.width - p1.x, lineHeight), color);
    // One bar covers all the full lines in between. With a line height of 15, p1.y = 10 and p2.y =
    // 40, it starts at 25 and is 15 high; for neighbouring lines (p2.y = 25) its height is 0.
    bar(Rectf(c.x, p1.y + lineHeight, c.width, p2.y - p1.y - lineHeight), color);
    // A selection that ends at the very start of a line has nothing on that line, so its bar is
    // left out.
    if (p2.x != c.x)
        bar(Rectf(c.x, p2.y, p2.x - c.x + 1, lineHeight), color);
}

// The reverse of GetCursorPixelPosition: the content offset is taken off the point here and added
// to the result there. The rectangle is used as given, without the clamping and rounding that Draw
// applies. Without a generator the index is 0.
int GUIStyle::GetCursorStringIndex(Rectf const& rect, UTF16String const& text, Texture* image, Vector2f const& point)
{
    TextMeshGenerator2* generator = GetGenerator(rect, text, image);
    if (generator == nullptr)
        return 0;
    return generator->GetCursorIndexAtPosition(m_Padding.Remove(rect), Vector2f(point.x - m_ContentOffset.x, point.y - m_ContentOffset.y));
}

Vector2f GUIStyle::GetCursorPixelPosition(Rectf const& rect, UTF16String const& text, Texture* image, int index)
{
    TextMeshGenerator2* generator = GetGenerator(rect, text, image);
    if (generator == nullptr)
        return Vector2f(0, 0);
    return generator->GetCursorPosition(m_Padding.Remove(rect), index) + m_ContentOffset;
}

// Measures from the inside out: content, then padding, then any fixed side. Images count at their
// full size, as there is no rectangle to fit them to.
Vector2f GUIStyle::CalcSize(UTF16String const& text, Texture* image)
{
    if (m_FixedWidth != 0 && m_FixedHeight != 0)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    Vector2f textSize(0, 0);
    if (text.length != 0 && m_ImagePosition != 2)
        if (TextMeshGenerator2* generator = GetGenerator(Rectf(0, 0, 0, 0), text, image))
            textSize = Vector2f(generator->GetRect().width, generator->GetRect().height);
    const Vector2f imageSize = m_ImagePosition != 3 ? ImageSize(image) : Vector2f(0, 0);
    Vector2f size = CombinedSize(m_ImagePosition, textSize, imageSize);
    // Empty content still gets one line of height, so a text field doesn't collapse when cleared:
    // a line height of 15 with padding 3 and 3 gives 21.
    if (text.length == 0 && image == nullptr && m_ImagePosition != 2)
        size.y = GetLineHeight();
    size.x += float(m_Padding.m_Left + m_Padding.m_Right);
    size.y += float(m_Padding.m_Top + m_Padding.m_Bottom);
    // A fixed side replaces the measured one with its padding; the padding isn't added on top.
    if (m_FixedWidth != 0)
        size.x = m_FixedWidth;
    if (m_FixedHeight != 0)
        size.y = m_FixedHeight;
    return size;
}

// The width is that of the whole control, because GetGenerator takes the padding off before
// wrapping.
float GUIStyle::CalcHeight(UTF16String const& text, Texture* image, float width)
{
    if (m_FixedHeight != 0)
        return m_FixedHeight;
    // The height matters only for fitting a side-by-side image; the large value leaves the width
    // as the usual limit on that image.
    TextMeshGenerator2* generator = GetGenerator(Rectf(0, 0, width, 1000), text, image);
    const float textHeight = generator != nullptr ? generator->GetRect().height : 0.0f;
    // Only heights are wanted, so the widths are passed as 0. The image counts at its unscaled
    // height: stacked text of 30 and an image of 20 give 50, and padding 4 and 4 makes 58.
    const float h = CombinedSize(m_ImagePosition, Vector2f(0, textHeight), Vector2f(0, ImageSize(image).y)).y;
    return h + float(m_Padding.m_Top + m_Padding.m_Bottom);
}

void GUIStyle::CalcMinMaxWidth(UTF16String const& text, Texture* image, float* minWidth, float* maxWidth)
{
    float low = 0, high = 0;
    if (m_FixedWidth != 0)
        low = high = m_FixedWidth;
    else
    {
        // A wrap width of 0 measures the text unwrapped, which is the most width it can use.
        const float textWidth = TextMeshGenerator2::Get(text, GetCurrentFont(), m_Alignment, 0, kTabSize).GetRect().width;
        high = textWidth;
        // Wrapping text may shrink to 32 at most, or to its own width if that is less. Text 200
        // wide gives 32 to 200; a side-by-side image of 16 makes that 48 to 216, and padding 4 and
        // 4 makes it 56 to 224.
        low = m_WordWrap ? std::min(textWidth, 32.0f) : textWidth;
        if (image != nullptr)
        {
            const float imageWidth = ImageSize(image).x;
            if (m_ImagePosition == 0)
            {
                low += imageWidth;
                high += imageWidth;
            }
            else if (m_ImagePosition == 1)
            {
                low = std::max(low, imageWidth);
                high = std::max(high, imageWidth);
            }
            else if (m_ImagePosition == 2)
                low = high = imageWidth;
        }
        low += float(m_Padding.m_Left + m_Padding.m_Right);
        high += float(m_Padding.m_Left + m_Padding.m_Right);
    }
    // Either result pointer may be null when the caller wants only the other value.
    if (minWidth != nullptr)
        *minWidth = low;
    if (maxWidth != nullptr)
        *maxWidth = high;
}

// Without a style font or a default font the height is 0, which also removes the line that
// CalcSize reserves for empty content.
float GUIStyle::GetLineHeight() const
{
    Font* font = GetCurrentFont();
    return font != nullptr ? font->m_LineSpacing : 0.0f;
}

std::string GetCopyBuffer()
{
    return Globals().copyBuffer;
}

void SetCopyBuffer(std::string const& text)
{
    Globals().copyBuffer = text;
}
