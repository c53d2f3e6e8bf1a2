// Camera projection helpers and pixel matrices.

#include "Runtime/Camera/CameraUtil.h"

#include <cmath>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Input/ScreenManager.h"

// Converts points between world and screen space, turns rectangles into device viewports and loads
// orthographic matrices for flat drawing. CameraProject and CameraUnProject undo each other for
// matching matrices and the same viewport; their screen z is the distance in front of the camera
// along its negative Z axis, not clip depth. Both zero the output when they return false. The
// matrix loaders overwrite the device's state without saving it, so a caller that needs the old
// matrices pushes them first.
bool CameraProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const int viewport[4], Vector3f& out)
{
    Vector3f clip;
    if (!worldToClip.PerspectiveMultiplyPoint3(p, clip))
    {
        out = Vector3f(0, 0, 0);
        return false;
    }
    const Vector3f axis = cameraToWorld.GetAxisZ();
    const Vector3f d = p - cameraToWorld.GetPosition();
    out.x = viewport[0] + (viewport[2] + clip.x * viewport[2]) * 0.5f;
    out.y = viewport[1] + (viewport[3] + clip.y * viewport[3]) * 0.5f;
    out.z = -(axis.x * d.x + axis.y * d.y + axis.z * d.z);
    return true;
}

bool CameraUnProject(const Vector3f& s, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const int viewport[4], Vector3f& out)
{
    if (viewport[2] == 0 || viewport[3] == 0)
    {
        out = Vector3f(0, 0, 0);
        return false;
    }
    // Maps pixels back to -1..1: x 600 in a viewport at 0 and 800 wide gives 0.5. The depth 0.95
    // only picks some point on the pixel's line; the real depth is applied below.
    const Vector3f clip((s.x - viewport[0]) * 2.0f / viewport[2] - 1.0f, (s.y - viewport[1]) * 2.0f / viewport[3] - 1.0f,
                        0.95f);
    Vector3f p;
    const Vector3f axis = cameraToWorld.GetAxisZ();
    const Vector3f position = cameraToWorld.GetPosition();
    if (!clipToWorld.PerspectiveMultiplyPoint3(clip, p))
    {
        out = Vector3f(0, 0, 0);
        return false;
    }
    const Vector3f d = p - position;
    const float t = -(axis.x * d.x + axis.y * d.y + axis.z * d.z);
    // t is that point's distance in front of the camera and the divisor below, so a value near
    // zero is refused.
    if (std::fabs(t) < 0.000001f)
    {
        out = Vector3f(0, 0, 0);
        return false;
    }
    const bool perspective = clipToWorld.Get(3, 0) != 0.0f || clipToWorld.Get(3, 1) != 0.0f ||
                             clipToWorld.Get(3, 2) != 0.0f || clipToWorld.Get(3, 3) != 1.0f;
    // Perspective lines meet at the camera, so the offset is scaled: t 50 and s.z 10 keep a fifth
    // of it. Orthographic lines run parallel to the Z axis, so the point slides 40 units back
    // along it instead.
    if (perspective)
        out = position + d * (s.z / t);
    else
        out = p + axis * (t - s.z);
    return true;
}

void RectfToViewport(const Rectf& r, int viewport[4])
{
    viewport[0] = int(std::lround(r.x));
    viewport[1] = int(std::lround(r.y));
    viewport[2] = int(std::lround(r.width));
    viewport[3] = int(std::lround(r.height));
}

void FlipScreenRectIfNeeded(const GfxDevice& device, int* rect)
{
    const bool toTexture = device.GetActiveRenderTexture().IsValid();
    if (toTexture || !device.GetInvertProjectionMatrix())
    {
        // The device's viewports are upright: only the orientation below applies.
    }
    else if (RenderManager* manager = GetRenderManager())
    {
        const int h = int(manager->GetWindowRect().height);
        // Measures y from the opposite edge: in a window 600 high, y 100 with height 50 becomes
        // 450. With height -50 it becomes y 500, height 50.
        if (rect[3] > 0)
            rect[1] = h - rect[1] - rect[3];
        else
        {
            rect[1] = h - rect[1];
            rect[3] = -rect[3];
        }
    }
    // The screen turns in landscape; a render texture never does.
    if (!toTexture && !(GetScreenManager().GetWidth() < GetScreenManager().GetHeight()))
    {
        // Runs after the flip, which needs y still measured along the window's height. A square
        // screen is swapped too.
        std::swap(rect[0], rect[1]);
        std::swap(rect[2], rect[3]);
    }
}

void CalcPixelMatrix(const Rectf& r, Matrix4x4f& out)
{
    out.SetOrtho(r.x, r.x + r.width, r.y, r.y + r.height, -1.0f, 100.0f);
}

void GetHalfTexelOffsets(float& x, float& y)
{
    // This device addresses texels without half-texel offsets.
    x = 0.0f;
    y = 0.0f;
}

void ApplyTexelOffsetsToPixelMatrix(bool, Matrix4x4f& m)
{
    float x, y;
    GetHalfTexelOffsets(x, y);
    // Scaling by the diagonal turns an offset in pixels into clip units; with the zero offsets
    // above the matrix stays as it was.
    m.Get(0, 3) += x * m.Get(0, 0);
    m.Get(1, 3) += y * m.Get(1, 1);
}

void LoadPixelMatrix(const Rectf& r, GfxDevice& device, bool setViewToIdentity, bool applyTexelOffsets)
{
    Matrix4x4f m;
    CalcPixelMatrix(r, m);
    if (applyTexelOffsets)
        ApplyTexelOffsetsToPixelMatrix(true, m);
    device.SetProjectionMatrix(m.GetPtr(), true);
    if (setViewToIdentity)
        device.SetIdentityMatrix();
}

void LoadFullScreenOrthoMatrix()
{
    Matrix4x4f m;
    m.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(m.GetPtr(), true);
    device.SetIdentityMatrix();
}
