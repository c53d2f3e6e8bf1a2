// The low-level drawing bindings: immediate geometry, the device's matrices and viewport, culling
// order and clearing, acting on the device state of the moment.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

namespace
{
// Script primitive numbers to the device's: triangles, triangle strip, quads, lines.
int DevicePrimitive(int mode)
{
    switch (mode)
    {
    case 4:
        return 0;
    case 5:
        return 1;
    case 7:
        return 2;
    case 1:
        return 3;
    default:
        return -1;
    }
}
} // namespace

KRELO_BINDING void GL_CUSTOM_Begin(int mode)
{
    InvokeBinding<int>([&] {
        const int primitive = DevicePrimitive(mode);
        // Tested before the device is touched, so an invalid mode raises without opening a batch.
        // Mode 7 becomes 2 and goes on, mode 6 becomes -1 and raises.
        if (primitive < 0)
            RaiseMonoException("Invalid mode for GL.Begin");
        GetGfxDevice().ImmediateBegin(primitive);
        return 0;
    });
}

KRELO_BINDING void GL_CUSTOM_End()
{
    // Closes what GL_CUSTOM_Begin opened; the vertices, colours and texture coordinates of one
    // shape are sent between the two calls.
    GetGfxDevice().ImmediateEnd();
}

KRELO_BINDING void GL_CUSTOM_Vertex3(float x, float y, float z)
{
    GetGfxDevice().ImmediateVertex(x, y, z);
}

KRELO_BINDING void GL_CUSTOM_Vertex(Vector3f const& v)
{
    GetGfxDevice().ImmediateVertex(v.x, v.y, v.z);
}

KRELO_BINDING void GL_CUSTOM_Color(ColorRGBAf const& c)
{
    GetGfxDevice().ImmediateColor(c.r, c.g, c.b, c.a);
}

KRELO_BINDING void GL_CUSTOM_TexCoord(Vector3f const& v)
{
    // The entries without a unit number use the call that addresses all texture units; the
    // MultiTexCoord entries below name a single unit.
    GetGfxDevice().ImmediateTexCoordAll(v.x, v.y, v.z);
}

KRELO_BINDING void GL_CUSTOM_TexCoord2(float x, float y)
{
    // The device takes three components, so the missing third is filled with 0.
    GetGfxDevice().ImmediateTexCoordAll(x, y, 0.0f);
}

KRELO_BINDING void GL_CUSTOM_TexCoord3(float x, float y, float z)
{
    GetGfxDevice().ImmediateTexCoordAll(x, y, z);
}

KRELO_BINDING void GL_CUSTOM_MultiTexCoord2(int unit, float x, float y)
{
    GetGfxDevice().ImmediateTexCoord(unit, x, y, 0.0f);
}

KRELO_BINDING void GL_CUSTOM_MultiTexCoord3(int unit, float x, float y, float z)
{
    GetGfxDevice().ImmediateTexCoord(unit, x, y, z);
}

KRELO_BINDING void GL_CUSTOM_MultiTexCoord(int unit, Vector3f const& v)
{
    GetGfxDevice().ImmediateTexCoord(unit, v.x, v.y, v.z);
}

KRELO_BINDING void GL_CUSTOM_LoadOrtho()
{
    LoadFullScreenOrthoMatrix();
}

// The current camera's pixel rectangle; outside camera rendering nothing changes.
KRELO_BINDING void GL_CUSTOM_LoadPixelMatrix()
{
    RenderManager* manager = GetRenderManager();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    if (camera != nullptr)
        LoadPixelMatrix(camera->GetScreenViewportRect(), GetGfxDevice(), true, true);
}

KRELO_BINDING void GL_CUSTOM_LoadPixelMatrixArgs(float left, float right, float bottom, float top)
{
    // The edges are turned into origin and size: left 10, right 110, bottom 20, top 70 become a
    // rectangle at (10, 20) with width 100 and height 50. Swapped edges give a negative size, not
    // an error.
    LoadPixelMatrix(Rectf(left, bottom, right - left, top - bottom), GetGfxDevice(), true, true);
}

KRELO_BINDING void GL_CUSTOM_Viewport(Rectf const& r)
{
    int viewport[4];
    // The float rectangle is first turned into four integers, and the flip then edits those in
    // place, so both steps must be done before the device reads the array.
    RectfToViewport(r, viewport);
    GfxDevice& device = GetGfxDevice();
    FlipScreenRectIfNeeded(device, viewport);
    device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

KRELO_BINDING void GL_CUSTOM_LoadIdentity()
{
    GetGfxDevice().SetIdentityMatrix();
}

KRELO_BINDING Matrix4x4f GL_Get_Custom_PropModelview()
{
    Matrix4x4f m;
    // The device writes straight into the matrix through its pointer, and the copy is returned, so
    // later device changes do not show in it.
    GetGfxDevice().GetMatrix(m.GetPtr());
    return m;
}

KRELO_BINDING void GL_Set_Custom_PropModelview(Matrix4x4f m)
{
    GetGfxDevice().SetMatrix(m.GetPtr());
}

KRELO_BINDING void GL_CUSTOM_MultMatrix(Matrix4x4f const& m)
{
    GetGfxDevice().MultMatrix(m.GetPtr());
}

KRELO_BINDING void GL_CUSTOM_LoadProjectionMatrix(Matrix4x4f const& m)
{
    // Sets the projection, whereas MultMatrix, LoadIdentity and the modelview property work
    // through the device's other matrix calls.
    GetGfxDevice().SetProjectionMatrix(m.GetPtr(), false);
}

KRELO_BINDING void GL_CUSTOM_PushMatrix()
{
    // Saves the matrices on the device's own stack; each push needs a matching
    // GL_CUSTOM_PopMatrix.
    GetGfxDevice().PushMVPMatrices();
}

KRELO_BINDING void GL_CUSTOM_PopMatrix()
{
    GetGfxDevice().PopMVPMatrices();
}

KRELO_BINDING void GL_CUSTOM_SetRevertBackfacing(MonoBoolean revert)
{
    GetGfxDevice().SetUserBackfaceMode(revert != 0);
}

KRELO_BINDING void GL_CUSTOM_Clear(MonoBoolean clearDepth, MonoBoolean clearColor, ColorRGBAf const& color)
{
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    // The device expects the colour flag first and the depth flag second, the reverse of the
    // script's order, so the two must stay crossed here. The final 1.0f is fixed and cannot be
    // chosen by scripts.
    GetGfxDevice().Clear(clearColor != 0, clearDepth != 0, rgba, 1.0f);
}
