// Grab and off-screen passes: their sized temporary textures by slot, the once-per-frame grab, the
// off-screen target and the projection of either texture onto the object being drawn.

#include "Runtime/Camera/RenderToTexturePasses.h"

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/GlobalPropertySheet.h"
#include "External/glazewerk/Library/R2TPass.h"
#include "External/glazewerk/Library/TexEnv.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraCopyFilter.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/Camera/SceneNodes.h"
#include "Runtime/Camera/ScreenQuad.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Input/ScreenManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Shaders/Material.h"

#include <vector>

namespace
{
// Serves grab and off-screen passes from one table of temporary textures indexed by the pass's
// slot. Both hooks call GetSizedTexture while the old target is still active, because a scaled
// pass takes its size from that target. The grab hook copies, restores the target and publishes
// its texture through SetScreenTexture in one call. The off-screen hook only redirects the
// drawing; PostApplyOffScreen later restores the target and publishes the result, using the state
// kept in the variables below.
const char* const kGrabBlitter = "Shader \"_GrabTexture\" {\n  SubShader {\n    Pass {\n\t   ZWrite Off Cull Off "
                                 "ZTest Always\n      SetTexture [_GrabTexture] { combine texture }\n    }\n  }\n}\n";

std::vector<PPtr<RenderTexture>> s_RenderTextures;
PPtr<Krelo::Material> s_GrabMaterial;
// Starts below the 0 that CurrentFrame returns without a time manager, so the first grab is not
// taken for a repeat.
int s_LastFrameCount = -1;
PPtr<Camera> s_LastCamera;
// Target and face to return to after an off-screen pass; null stands for the back buffer. A plain
// pointer, so it must not outlive the textures.
RenderTexture* s_LastRenderTex = nullptr;
int s_LastRenderFace = -1;
RenderTexture* s_CurrentRenderTex = nullptr;

Camera* CurrentCamera()
{
    RenderManager* manager = GetRenderManager();
    return manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
}

int CurrentFrame()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

bool IsUsable()
{
    return RenderTexture::IsEnabled();
}
} // namespace

RenderTexture* GetSizedTexture(Glazewerk::R2TPass& pass)
{
    if (pass.textureSlot < 0)
        return nullptr;
    // Slots appear on demand: slot 3 on an empty table grows it to 4 entries. Growth may move the
    // entries, so the reference to the slot is taken only afterwards.
    if (s_RenderTextures.size() <= size_t(pass.textureSlot))
        s_RenderTextures.resize(size_t(pass.textureSlot) + 1);
    // The fixed size, else the active target's (or the screen's) times the scale.
    int width = pass.textureSize, height = pass.textureSize;
    if (pass.textureSize == 0)
    {
        RenderTexture* active = RenderTexture::GetActive();
        const float w = active != nullptr ? float(active->GetDataWidth()) : float(GetScreenManager().GetWidth());
        const float h = active != nullptr ? float(active->GetDataHeight()) : float(GetScreenManager().GetHeight());
        // The casts cut off the fraction: a target 1023 wide at scale 0.5 gives 511.
        width = int(w * pass.textureScale);
        height = int(h * pass.textureScale);
    }
    PPtr<RenderTexture>& slot = s_RenderTextures[size_t(pass.textureSlot)];
    RenderTexture* texture = slot;
    // Compared at each use, so a scaled pass follows a change of screen size or active target. The
    // old texture goes back to the buffer manager before another is requested.
    if (texture != nullptr && (texture->GetDataWidth() != width || texture->GetDataHeight() != height))
    {
        RenderBufferManager::ReleaseTempBuffer(texture);
        texture = nullptr;
    }
    if (texture == nullptr)
        texture = RenderBufferManager::GetTempBuffer(width, height, kDepthFormat24, 0, false, false);
    slot = texture;
    return texture;
}

RenderTexture* GetSlotTexture(int slot)
{
    return slot >= 0 && size_t(slot) < s_RenderTextures.size() ? static_cast<RenderTexture*>(s_RenderTextures[size_t(slot)])
                                                               : nullptr;
}

void DidClearAllTempRenderTextures()
{
    // Only forgets the textures; nothing is given back to the buffer manager here. With the raw
    // pointers cleared too, a pending PostApplyOffScreen publishes nothing and returns to the back
    // buffer.
    s_RenderTextures.clear();
    s_LastRenderTex = nullptr;
    s_CurrentRenderTex = nullptr;
}

void CalcBorderSize(Glazewerk::R2TPass& pass, RenderTexture& texture)
{
    // A tenth of the width times the border scale: scale 1 on a 512-wide texture gives 51.2.
    if (Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared))
        sheet->SetFloat(Glazewerk::FastPropertyName("_BorderSize"),
                        pass.borderScale.ToFloat() * float(texture.GetDataWidth()) * 0.1f);
}

void SetScreenTexture(RenderTexture& texture, const char* name)
{
    Camera* camera = CurrentCamera();
    Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared);
    // The projection needs the object's matrix from the queue slot, so outside a queued draw
    // nothing is bound at all.
    if (renderqueue::g_CurrentSlot == nullptr || camera == nullptr || sheet == nullptr)
        return;
    const Glazewerk::FastPropertyName property(name);
    sheet->SetTexture(property, texture.GetInstanceID());
    Glazewerk::TexEnv* env = sheet->GetTexEnv(property);
    if (env == nullptr)
        return;
    // Object space to the texture's [0, 1] square through the camera: B × P × V × W.
    Matrix4x4f bias;
    // Maps clip space to texture space: after the divide by w, -1 becomes 0.5 * -1 + 0.5 = 0 and 1
    // stays 1. The offset sits in the fourth column so that it is multiplied by w and survives the
    // divide.
    bias.SetIdentity();
    for (int i = 0; i < 3; ++i)
    {
        bias.Get(i, i) = 0.5f;
        bias.Get(i, 3) = 0.5f;
    }
    const Matrix4x4f m = bias * camera->GetProjectionMatrix() * camera->GetWorldToCameraMatrix() *
                         renderqueue::g_CurrentSlot->matrix;
    env->SetTextureMatrix(m);
    env->SetTexGen(Glazewerk::kTexGenObject);
}

namespace
{
bool ApplyGrabPass(Glazewerk::GrabPass& pass)
{
    // 1-2. Only inside a render queue, into the sized texture.
    if (renderqueue::g_CurrentSlot == nullptr || !IsUsable())
        return false;
    Krelo::Material* grab = s_GrabMaterial;
    if (grab == nullptr)
    {
        grab = Krelo::Material::CreateMaterial(kGrabBlitter, 13);
        s_GrabMaterial = grab;
    }
    RenderTexture* texture = GetSizedTexture(pass);
    if (texture == nullptr || grab == nullptr)
        return false;
    // 3. Once per frame and camera: what the current target holds so far, copied into the texture.
    Camera* camera = CurrentCamera();
    const int frame = CurrentFrame();
    // Later objects in the same frame and camera reuse the copy and go straight to publishing.
    if (frame != s_LastFrameCount || camera != static_cast<Camera*>(s_LastCamera))
    {
        GfxDevice& device = GetGfxDevice();
        device.PushMVPMatrices();
        RenderTexture* previous = RenderTexture::GetActive();
        const int previousFace = RenderTexture::GetActiveFace();
        RenderTexture::SetActive(texture, -1);
        const float green[4] = {0, 1, 0, 0};
        device.Clear(true, false, green, 1.0f);
        // During the copy the global name stands for the source; SetScreenTexture below rebinds it
        // to the finished copy.
        if (previous != nullptr)
            previous->SetGlobalProperty(Glazewerk::FastPropertyName("_GrabTexture"));
        LoadFullScreenOrthoMatrix();
        if (grab->SetPass(0))
            DrawScreenQuad();
        RenderTexture::SetActive(previous, previousFace);
        device.PopMVPMatrices();
        s_LastFrameCount = frame;
        s_LastCamera = camera;
    }
    // 4. Published for the passes that follow; the grab itself draws nothing of the object.
    CalcBorderSize(pass, *texture);
    // Done on each call, even when the copy is reused, because the projection includes the matrix
    // of the object being drawn.
    SetScreenTexture(*texture, "_GrabTexture");
    return false;
}

// Runs as the clean-up of the off-screen draw. The target is switched back first, so the texture
// is no longer being drawn into when it is bound for reading.
void PostApplyOffScreen()
{
    RenderTexture::SetActive(s_LastRenderTex, s_LastRenderFace);
    if (s_CurrentRenderTex != nullptr)
        SetScreenTexture(*s_CurrentRenderTex, "_OffScreenTexture");
    s_LastRenderTex = nullptr;
    s_CurrentRenderTex = nullptr;
}

bool ApplyOffScreenPass(Glazewerk::OffScreenPass& pass)
{
    Camera* camera = CurrentCamera();
    if (!IsUsable() || camera == nullptr)
        return false;
    // 1. The sized texture becomes the target.
    RenderTexture* previous = RenderTexture::GetActive();
    const int previousFace = RenderTexture::GetActiveFace();
    RenderTexture* texture = GetSizedTexture(pass);
    if (texture == nullptr)
        return false;
    // Stored only once the texture exists, so a pass that fails leaves the target and the restore
    // state untouched.
    s_LastRenderTex = previous;
    s_LastRenderFace = previousFace;
    s_CurrentRenderTex = texture;
    RenderTexture::SetActive(texture, -1);
    // 2-4. Cleared, seen by the current camera, cleared again as the pass asks.
    GfxDevice& device = GetGfxDevice();
    const float yellow[4] = {1, 1, 0, 0};
    device.Clear(true, true, yellow, 1.0f);
    device.SetProjectionMatrix(camera->GetProjectionMatrix().GetPtr(), true);
    device.SetMatrix(camera->GetWorldToCameraMatrix().GetPtr());
    if (pass.clearColorFlag || pass.clearDepth)
    {
        const float* color = pass.clearColor;
        device.Clear(pass.clearColorFlag, pass.clearDepth, color, 1.0f);
    }
    // 5. Drawn like a plain pass; the draw's clean-up puts the target back.
    Glazewerk::g_CleanupFunction = &PostApplyOffScreen;
    return pass.Glazewerk::Pass::ApplyPass();
}
} // namespace

void InstallRenderToTexturePasses()
{
    Glazewerk::RenderToTextureHooks hooks;
    hooks.isUsable = &IsUsable;
    hooks.applyGrabPass = &ApplyGrabPass;
    hooks.applyOffScreenPass = &ApplyOffScreenPass;
    Glazewerk::SetRenderToTextureHooks(hooks);
}

void UninstallRenderToTexturePasses()
{
    // The hooks go first, so no pass can refill a slot through them after the table is emptied.
    Glazewerk::SetRenderToTextureHooks(Glazewerk::RenderToTextureHooks());
    DidClearAllTempRenderTextures();
}
