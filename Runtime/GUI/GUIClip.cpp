// The GUI clip stack: the process-wide stack, matrix and mouse, the conversions between screen and area
// coordinates, the balance checks of a pass and the projection of an area for a repaint.

#include "Runtime/GUI/GUIClip.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Input/ScreenManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
struct GUIClipGlobals
{
    GUIClipGlobals()
    {
        std::memset(m_GUIMatrix.m_Data, 0, sizeof m_GUIMatrix.m_Data);
        std::memset(m_InverseGUIMatrix.m_Data, 0, sizeof m_InverseGUIMatrix.m_Data);
    }
    std::vector<GUIClip> m_GUIClips;
    Matrix4x4f m_GUIMatrix;
    Matrix4x4f m_InverseGUIMatrix;
    // True while both matrices are exactly the identity (as every pass begins).
    bool m_IdentityMatrix = false;
    Vector2f m_AbsoluteMousePosition{0, 0};
    Vector2f m_AbsoluteLastMousePosition{0, 0};
    Vector2f m_AbsoluteGUIScroll{0, 0};
    Rectf m_VisibleRect{0, 0, 0, 0};
    bool m_Enabled = false;
};

GUIClipGlobals& Globals()
{
    static GUIClipGlobals globals;
    return globals;
}

// The matrix applied to (x, y, 0) with perspective division. For the identity and a finite point that
// is the point itself, a zero made positive as the full product makes it.
Vector2f TransformPoint2D(Matrix4x4f const& m, bool identity, Vector2f const& p)
{
    if (identity && std::isfinite(p.x) && std::isfinite(p.y))
        return Vector2f(p.x + 0.0f, p.y + 0.0f);
    Vector3f out;
    m.PerspectiveMultiplyPoint3(Vector3f(p.x, p.y, 0.0f), out);
    return Vector2f(out.x, out.y);
}

// Bit for bit the identity (a negative zero is not).
bool IsExactIdentity(Matrix4x4f const& m)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    return std::memcmp(m.m_Data, identity.m_Data, sizeof m.m_Data) == 0;
}

void ErrorWithType(char const* message, int type)
{
    ErrorString(Format("%s (type:%d)", message, type));
}

// The projection of a GUI area: the pixel matrix of (left, bottom, right - left, top - bottom) times the
// matrix, with half-texel offsets.
Matrix4x4f PixelProjection(float left, float right, float bottom, float top, Matrix4x4f const& matrix)
{
    Matrix4x4f pixel;
    CalcPixelMatrix(Rectf(left, bottom, right - left, top - bottom), pixel);
    Matrix4x4f projection = pixel * matrix;
    ApplyTexelOffsetsToPixelMatrix(true, projection);
    return projection;
}
} // namespace

Vector2f GUIClip::Clip(Vector2f const& absolute)
{
    GUIClipGlobals& g = Globals();
    if (g.m_GUIClips.empty())
        return Vector2f(0, 0);
    GUIClip const& top = g.m_GUIClips.back();
    const Vector2f q = TransformPoint2D(g.m_InverseGUIMatrix, g.m_IdentityMatrix, absolute);
    return Vector2f(q.x - top.scrollOffset.x - top.screenRect.x, q.y - top.scrollOffset.y - top.screenRect.y);
}

Vector2f GUIClip::Unclip(Vector2f const& clipped)
{
    GUIClipGlobals& g = Globals();
    if (g.m_GUIClips.empty())
        return Vector2f(0, 0);
    GUIClip const& top = g.m_GUIClips.back();
    const Vector2f q = TransformPoint2D(g.m_GUIMatrix, g.m_IdentityMatrix, clipped);
    return Vector2f(q.x + top.scrollOffset.x + top.screenRect.x, q.y + top.scrollOffset.y + top.screenRect.y);
}

Rectf GUIClip::Clip(Rectf const& absolute)
{
    GUIClipGlobals& g = Globals();
    if (g.m_GUIClips.empty())
        return Rectf(0, 0, 0, 0);
    GUIClip const& top = g.m_GUIClips.back();
    return Rectf(absolute.x - top.globalScrollOffset.x - top.screenRect.x, absolute.y - top.globalScrollOffset.y - top.screenRect.y,
                 absolute.width, absolute.height);
}

Rectf GUIClip::Unclip(Rectf const& clipped)
{
    GUIClipGlobals& g = Globals();
    if (g.m_GUIClips.empty())
        return Rectf(0, 0, 0, 0);
    GUIClip const& top = g.m_GUIClips.back();
    return Rectf(clipped.x + top.scrollOffset.x + top.screenRect.x, clipped.y + top.scrollOffset.y + top.screenRect.y, clipped.width,
                 clipped.height);
}

void GUIClip::CalculateMouseValues(InputEvent& event, int type)
{
    GUIClipGlobals& g = Globals();
    if (g.m_GUIClips.empty())
        return;
    GUIClip const& top = g.m_GUIClips.back();
    event.mousePosition = Clip(g.m_AbsoluteMousePosition);
    const Vector2f p = TransformPoint2D(g.m_InverseGUIMatrix, g.m_IdentityMatrix, g.m_AbsoluteMousePosition);
    g.m_Enabled = top.screenRect.x <= p.x && p.x < top.screenRect.x + top.screenRect.width && top.screenRect.y <= p.y &&
                  p.y < top.screenRect.y + top.screenRect.height;
    // A scroll wheel's delta is a wheel amount, not a movement.
    if (type != kScrollWheel)
        event.delta = event.mousePosition - Clip(g.m_AbsoluteLastMousePosition);
}

void GUIClip::Apply(InputEvent& event, int type)
{
    // The mouse; for anything but a repaint that is all.
    CalculateMouseValues(event, type);
    if (type != kRepaint)
        return;
    GUIClipGlobals& g = Globals();

    // The visible rectangle for the style's clip texture.
    g.m_VisibleRect = Rectf(-scrollOffset.x, -scrollOffset.y, screenRect.width, screenRect.height);
    GUIStyle::SetGUIClipRect(g.m_VisibleRect);
    // A host without a graphics device (the script tests) runs repaint passes that draw nothing
    if (!IsGfxDeviceCreated())
        return;

    // The full-screen viewport (turned with the device in landscape, as the cameras' are).
    ScreenManager& screen = GetScreenManager();
    const float screenWidth = float(screen.GetWidth()), screenHeight = float(screen.GetHeight());
    int viewport[4] = {0, 0, int(screenWidth), int(screenHeight)};
    FlipScreenRectIfNeeded(GetGfxDevice(), viewport);

    // The area in whole pixels, scaled against the screen.
    const float x = std::round(screenRect.x - renderOffset.x), y = std::round(screenRect.y - renderOffset.y);
    const float w = std::round(std::max(screenRect.width, 0.0f)), h = std::round(std::max(screenRect.height, 0.0f));
    const Vector3f s(screenWidth > 0 ? w / screenWidth : 0.0f, screenHeight > 0 ? h / screenHeight : 0.0f, 1.0f);
    const Vector2f o = TransformPoint2D(g.m_GUIMatrix, g.m_IdentityMatrix, Vector2f(x, y));
    Matrix4x4f translate, scale;
    translate.SetTranslate(Vector3f(o.x * s.x, o.y * s.y, 0.0f));
    scale.SetScale(s);
    const Matrix4x4f t = translate * scale;
    const Vector2f q = TransformPoint2D(g.m_GUIMatrix, g.m_IdentityMatrix, Vector2f(-scrollOffset.x, -scrollOffset.y));
    const float left = q.x * s.x, top = q.y * s.y;
    const float right = left + std::round(screenRect.width), bottom = top + std::round(screenRect.height);

    // The device sends only what changed (every script's pass begins with the same root).
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    device.SetProjectionMatrix(PixelProjection(left, right, bottom, top, t * g.m_GUIMatrix).GetPtr(), true);
    device.SetIdentityMatrix();
}

void GUIClip::Begin(InputEvent& event, int type)
{
    GUIClipGlobals& g = Globals();
    g.m_AbsoluteMousePosition = event.mousePosition;
    g.m_AbsoluteLastMousePosition = event.mousePosition - event.delta;
    g.m_GUIClips.clear();
    g.m_GUIMatrix.SetIdentity();
    g.m_InverseGUIMatrix.SetIdentity();
    g.m_IdentityMatrix = true;
    // The root: screen coordinates shifted by the absolute GUI scroll.
    g.m_GUIClips.push_back(GUIClip(Rectf(-10000, -10000, 40000, 40000), g.m_AbsoluteGUIScroll + Vector2f(10000, 10000),
                                   Vector2f(0, 0), g.m_AbsoluteGUIScroll));
    g.m_GUIClips.back().Apply(event, type);
}

void GUIClip::End(int type)
{
    std::vector<GUIClip>& clips = Globals().m_GUIClips;
    if (clips.size() == 1)
        clips.pop_back();
    else if (type == kIgnore || type == kUsed)
    {
        // A used or ignored event may have skipped its pops.
        if (!clips.empty())
            clips.pop_back();
    }
    else if (clips.empty())
        ErrorWithType("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced", type);
    else
    {
        ErrorWithType("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced", type);
        clips.pop_back();
    }
}

void GUIClip::EndThroughException()
{
    Globals().m_GUIClips.clear();
}

void GUIClip::Push(InputEvent& event, int type, Rectf const& rect, Vector2f scrollOffset, Vector2f const& renderOffset, bool resetOffset)
{
    std::vector<GUIClip>& clips = Globals().m_GUIClips;
    if (clips.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClip parent = clips.back();
    const Rectf& p = parent.screenRect;

    // Absolute edges, cut to the parent; what is cut on the near sides goes into the scroll offset.
    float left = rect.x + p.x + parent.scrollOffset.x;
    float right = left + rect.width;
    float top = rect.y + p.y + parent.scrollOffset.y;
    float bottom = top + rect.height;
    if (left < p.x)
    {
        scrollOffset.x += left - p.x;
        left = p.x;
    }
    if (top < p.y)
    {
        scrollOffset.y += top - p.y;
        top = p.y;
    }
    right = std::min(right, p.x + p.width);
    bottom = std::min(bottom, p.y + p.height);
    if (left >= right)
        right = left;
    if (top >= bottom)
        bottom = top;

    const Vector2f render = resetOffset ? Vector2f(left + scrollOffset.x + renderOffset.x, top + scrollOffset.y + renderOffset.y)
                                        : parent.renderOffset;
    clips.push_back(GUIClip(Rectf(left, top, right - left, bottom - top), scrollOffset, render, parent.globalScrollOffset + scrollOffset));
    clips.back().Apply(event, type);
}

void GUIClip::Pop(InputEvent& event, int type)
{
    std::vector<GUIClip>& clips = Globals().m_GUIClips;
    if (clips.size() <= 1)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    clips.pop_back();
    clips.back().Apply(event, type);
}

void GUIClip::Reapply(InputEvent& event, int type)
{
    std::vector<GUIClip>& clips = Globals().m_GUIClips;
    if (!clips.empty())
        clips.back().Apply(event, type);
}

void GUIClip::SetMatrix(InputEvent& event, int type, Matrix4x4f const& matrix)
{
    Matrix4x4f inverse;
    if (!InvertMatrix4x4_Full(matrix.GetPtr(), inverse.GetPtr()))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?");
        return;
    }
    GUIClipGlobals& g = Globals();
    g.m_GUIMatrix = matrix;
    g.m_InverseGUIMatrix = inverse;
    g.m_IdentityMatrix = IsExactIdentity(matrix) && IsExactIdentity(inverse);
    Reapply(event, type);
}

Matrix4x4f GUIClip::GetMatrix()
{
    return Globals().m_GUIMatrix;
}

Rectf GUIClip::GetVisibleRect()
{
    return Globals().m_VisibleRect;
}

bool GUIClip::GetEnabled()
{
    return Globals().m_Enabled;
}

void GUIClip::SetEnabled(bool enabled)
{
    Globals().m_Enabled = enabled;
}

Vector2f GUIClip::GetAbsoluteMousePosition()
{
    return Globals().m_AbsoluteMousePosition;
}

void GUIClip::SetAbsoluteMousePosition(Vector2f const& position)
{
    Globals().m_AbsoluteMousePosition = position;
}

void GUIClip::SetAbsoluteGUIScroll(Vector2f const& scroll)
{
    Globals().m_AbsoluteGUIScroll = scroll;
}

size_t GUIClip::GetCount()
{
    return Globals().m_GUIClips.size();
}

GUIClip const* GUIClip::GetTop()
{
    std::vector<GUIClip> const& clips = Globals().m_GUIClips;
    return clips.empty() ? nullptr : &clips.back();
}
