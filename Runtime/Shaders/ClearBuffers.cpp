// Clearing the current render target through the device, or through the workaround shaders when the
// active render texture needs them.

#include "Runtime/Shaders/ClearBuffers.h"

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/IntShader.h"
#include "External/glazewerk/Library/Pass.h"
#include "External/glazewerk/Library/SubShader.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Math/Matrix4x4.h"

namespace Glazewerk
{
namespace
{
// While this is null, ClearBuffers goes straight to the device.
ClearWorkaroundQuery s_ClearWorkaroundQuery = nullptr;
IntShader* s_ClearWorkaroundShaderZ = nullptr;
IntShader* s_ClearWorkaroundShaderNoZ = nullptr;

const char kClearWorkaroundZ[] =
    "Shader \"__ClearColorWorkaround\" {\n SubShader { ZWrite On Cull Off ZTest Always Fog { Mode Off } Pass { } }\n}";
const char kClearWorkaroundNoZ[] =
    "Shader \"__ClearColorWorkaround\" {\n SubShader { ZWrite Off Cull Off ZTest Always Fog { Mode Off } Pass { } }\n}";

void ClearWithWorkaround(bool clearColor, bool clearDepth)
{
    // Both shaders are parsed on first use and kept in the statics. A null result is not
    // remembered as a failure, so the next call parses again.
    if (s_ClearWorkaroundShaderZ == nullptr)
        s_ClearWorkaroundShaderZ = ParseShader(kClearWorkaroundZ);
    if (s_ClearWorkaroundShaderNoZ == nullptr)
        s_ClearWorkaroundShaderNoZ = ParseShader(kClearWorkaroundNoZ);
    // The two sources differ only in ZWrite, so this choice alone decides whether the pass may
    // write depth.
    IntShader* shader = clearDepth ? s_ClearWorkaroundShaderZ : s_ClearWorkaroundShaderNoZ;
    // Leaves before the matrices are pushed, which keeps push and pop balanced.
    if (shader == nullptr || shader->GetSubShaderCount() == 0 || shader->GetSubShader(0).GetPassCount() == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    device.PushMVPMatrices();
    Matrix4x4f identity;
    identity.SetIdentity();
    // Identity for both matrices means positions are taken as clip-space coordinates, independent
    // of the camera.
    device.SetProjectionMatrix(identity.GetPtr(), true);
    device.SetMatrix(identity.GetPtr());
    SetCurrentShader(shader);
    // A pass that left work pending finishes it first.
    RunPendingCleanup();
    shader->GetSubShader(0).GetPass(0).ApplyPass();
    // Set after the pass is applied, so the pass state does not replace it. 15 has all four
    // channel bits set and 0 has none, which leaves colour untouched when only depth is asked for.
    device.SetColorWriteMask(clearColor ? 15 : 0);
    device.PopMVPMatrices();
}
} // namespace

void SetClearWorkaroundQuery(ClearWorkaroundQuery query)
{
    s_ClearWorkaroundQuery = query;
}

void ClearBuffers(bool clearColor, bool clearDepth, const ColorRGBAf& color, float depth)
{
    // The capability flag is tested first and the pointer before the call, so the query runs only
    // on devices that have the flag and only once installed.
    if (gGraphicsCaps.renderTextureClearFlag && s_ClearWorkaroundQuery != nullptr && s_ClearWorkaroundQuery())
    {
        ClearWithWorkaround(clearColor, clearDepth);
        return;
    }
    // The device takes the colour as four floats in the order red, green, blue, alpha.
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    GetGfxDevice().Clear(clearColor, clearDepth, rgba, depth);
}

} // namespace Glazewerk
