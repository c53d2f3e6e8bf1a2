// The lens-flare asset: its stored form, image rectangles and the sprites of one flare.

#include "Runtime/Filters/Effects/Flare.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/Effects/LineBuilder.h"
#include "Runtime/Filters/Mesh/DrawUtil.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
// Sprite size per unit of depth and size, and the factor of sprites turned toward the light.
const float kSpriteScale = 0.01f;
// Close to the square root of 2. An upright sprite reaches s along x and y, so its corners lie
// about 1.41 s from the centre; a turned one is built from its half diagonal, and this factor
// keeps both kinds nearly the same size.
const float kRotatedSpriteFactor = 1.4f;
} // namespace

template <class TransferFunction> void Flare::FlareElement::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ImageIndex, "m_ImageIndex");
    transfer.Transfer(m_Position, "m_Position");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_UseLightColor, "m_UseLightColor");
    transfer.Transfer(m_Rotate, "m_Rotate");
    transfer.Transfer(m_Zoom, "m_Zoom");
    transfer.Transfer(m_Fade, "m_Fade");
}

// The element list starts empty, and Render draws nothing until Reset or a load fills it.
Flare::Flare(ObjectCreationMode mode) : NamedObject(mode), m_TextureLayout(0), m_UseFog(true), m_HalfTexel(-1, -1) {}

void Flare::Reset()
{
    Super::Reset();
    m_Elements.assign(1, FlareElement());
    m_FlareTexture = nullptr;
    m_UseFog = true;
}

void Flare::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The load may have brought another texture, so the marker goes back and the next Render
    // measures the texel again.
    m_HalfTexel = Vector2f(-1, -1);
}

// Needs m_HalfTexel to be computed already, which Render does before its first call; otherwise the
// -1 marker would enter the corners. A negative image counts as image 0, and v grows from the top
// row of the layout downward.
void Flare::GetUVCoords(int image, Vector2f& min, Vector2f& max) const
{
    const float hx = m_HalfTexel.x, hy = m_HalfTexel.y;
    const int layout = m_TextureLayout;
    if (layout == 0)
    {
        // One wide image above four small ones.
        if (image <= 0)
        {
            min = Vector2f(hx, hy);
            max = Vector2f(1 - hx, 0.5f - hy);
            return;
        }
        // Image 4 gives j = 3, so column 1 and row 1: u from 0.5 to 1 and v from 0.75 to 1, before
        // the inset.
        const int j = image - 1, col = j % 2, row = j / 2;
        min = Vector2f(hx + 0.5f * col, 0.5f + 0.25f * row + hy);
        max = Vector2f(0.5f * (col + 1) - hx, 0.5f + 0.25f * (row + 1) - hy);
        return;
    }
    if (layout == 1)
    {
        // One wide, two medium and eight small images.
        switch (image <= 0 ? 0 : image)
        {
        case 0:
            min = Vector2f(0, 0);
            max = Vector2f(1 - hx, 0.5f - hy);
            return;
        case 1:
            min = Vector2f(0, 0.5f);
            max = Vector2f(0.5f - hx, 0.75f - hy);
            return;
        case 2:
            min = Vector2f(0, 0.75f);
            max = Vector2f(0.5f - hx, 1 - hy);
            return;
        default:
        {
            // The eight small images fill the right lower quarter in two columns and four rows.
            // Image 10 gives j = 7, column 1 and row 3: u from 0.75 to 1, v from 0.875 to 1.
            const int j = image - 3, col = j % 2, row = j / 2;
            min = Vector2f(0.5f + 0.25f * col + hx, 0.5f + 0.125f * row + hy);
            max = Vector2f(0.5f + 0.25f * (col + 1) - hx, 0.5f + 0.125f * (row + 1) - hy);
            return;
        }
        }
    }
    if (layout >= 2)
    {
        // Square grids of 1, 4, 9 ... images.
        const int n = layout - 1;
        // Layout 4 makes n = 3; image 5 is then column 2, row 1, with u from 2/3 to 1 and v from
        // 1/3 to 2/3.
        const int k = image < 0 ? 0 : image, col = k % n, row = k / n;
        min = Vector2f(hx + float(col) / n, hy + float(row) / n);
        max = Vector2f(float(col + 1) / n - hx, float(row + 1) / n - hy);
        return;
    }
    // A negative layout shows the whole texture.
    min = Vector2f(hx, hy);
    max = Vector2f(1 - hx, 1 - hy);
}

// Writes one quad per element into a single dynamic chunk and draws them all with one call. The
// elements share the direction, fog and intensity worked out first.
void Flare::Render(const Vector3f& point, float intensity, const ColorRGBAf& color)
{
    // Half a texel of the texture, once.
    if (m_HalfTexel.x == -1.0f && m_HalfTexel.y == -1.0f)
    {
        // Without a texture the inset becomes zero, which is no longer the marker; SetTexture and
        // AwakeFromLoad put the marker back.
        Texture* texture = m_FlareTexture;
        m_HalfTexel = texture != nullptr ? Vector2f(texture->GetTexelSizeX() * 0.5f, texture->GetTexelSizeY() * 0.5f)
                                         : Vector2f(0, 0);
    }
    // The direction from the screen centre toward the light.
    Vector2f r(point.x, point.y);
    const float length2 = r.x * r.x + r.y * r.y;
    // A light at the screen centre has no direction, and normalising it would divide by zero, so
    // the x axis stands in. Otherwise a point at (3, 4) gives (0.6, 0.8).
    if (length2 <= Vector2f::epsilon)
        r = Vector2f(1, 0);
    else
        r = r / std::sqrt(length2);
    if (m_UseFog)
        if (RenderSettings* settings = GetRenderSettings())
            intensity *= 1.0f - settings->CalcFogFactor(point.z);

    // At most what the shared quad indices address.
    const int count = std::min(int(m_Elements.size()), int(DynamicGLESVBO::kMaxQuads));
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* data = nullptr;
    void* indices = nullptr;
    if (count == 0 || !vbo.GetChunk(kLineVertexChannels, unsigned(4 * count), 0, DynamicVBO::kDrawQuads, &data, &indices))
        return;
    LineVertex* out = static_cast<LineVertex*>(data);
    for (int e = 0; e < count; ++e)
    {
        const FlareElement& element = m_Elements[e];
        Vector2f a, b;
        GetUVCoords(int(element.m_ImageIndex), a, b);
        // The layout counts v from the top while the texture counts it from the bottom. Image 0 of
        // layout 0 turns from 0..0.5 into 1..0.5, the upper half.
        a.y = 1 - a.y;
        b.y = 1 - b.y;
        // Scaling by depth cancels the perspective shrink, so a sprite covers the same part of the
        // screen at any distance. A negative depth makes s negative, which only gives the quad
        // half a turn about its centre.
        const float s = (element.m_Zoom ? intensity * kSpriteScale : kSpriteScale) * point.z * element.m_Size;
        const float h1 = element.m_Rotate ? kRotatedSpriteFactor * s * r.x : s;
        const float h2 = element.m_Rotate ? kRotatedSpriteFactor * s * r.y : s;
        // Only x and y move, since the target has the same depth. For a light at (3, 4), position
        // 0.5 gives (1.5, 2) and position 2 gives (-3, -4).
        const Vector3f c = Lerp(point, Vector3f(0, 0, point.z), element.m_Position);
        // An element with its own colour is always scaled by the intensity; one that takes the
        // light's colour is scaled only when m_Fade is set.
        ColorRGBAf tint = element.m_Color * intensity;
        if (element.m_UseLightColor)
        {
            tint = ColorRGBAf(element.m_Color.r * color.r, element.m_Color.g * color.g, element.m_Color.b * color.b,
                              element.m_Color.a * color.a);
            if (element.m_Fade)
                tint = tint * intensity;
        }
        const ColorRGBA32 vertexColor(tint);
        // The first and third corners lie on the line through the centre along (h1, h2), so a
        // rotated sprite has its diagonal along r. With h1 equal to h2 the same formulas give an
        // upright square.
        const LineVertex corners[4] = {
            {Vector3f(c.x - h1, c.y - h2, c.z), vertexColor, b.x, a.y},
            {Vector3f(c.x + h2, c.y - h1, c.z), vertexColor, a.x, a.y},
            {Vector3f(c.x + h1, c.y + h2, c.z), vertexColor, a.x, b.y},
            {Vector3f(c.x - h2, c.y + h1, c.z), vertexColor, b.x, b.y},
        };
        for (const LineVertex& v : corners)
            *out++ = v;
    }
    vbo.ReleaseChunk(unsigned(4 * count), 0);
    vbo.DrawChunk(DrawUtil::GetCurrentChannels());
}

template <class TransferFunction> void Flare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture");
    transfer.Transfer(m_TextureLayout, "m_TextureLayout");
    transfer.Transfer(m_Elements, "m_Elements");
    transfer.Transfer(m_UseFog, "m_UseFog");
}

IMPLEMENT_CLASS(Flare)
IMPLEMENT_OBJECT_SERIALIZE(Flare)
