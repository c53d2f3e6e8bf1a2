// Render textures: description, device target, the active target and the set of every live texture.

#include "Runtime/Camera/RenderTexture.h"

#include "External/glazewerk/Library/GlobalPropertySheet.h"
#include "External/glazewerk/Library/TexEnv.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <set>

namespace
{
// Manages textures that can be drawn into: a description held in the object, and a device target
// built from it on demand. SetActive calls Create on first use, and Release gives the target back
// while the description stays. The size, format, cube and mip setters refuse changes while a
// target exists; the power-of-two setter rebuilds it instead. Each object is in a global set from
// constructor to destructor, which lets ReleaseAll reach them all, and a global pointer records
// the active one.
std::set<RenderTexture*> gRenderTextures;
RenderTexture* gActiveRenderTexture = nullptr;
bool gIsRenderTexEnabled = true;

// Rounds to the nearer power of two, ties going up: 5 gives 4, 6 gives 8, and values of 1 or less
// give 1. The bound at 1 << 30 keeps the shift from overflowing.
int ClosestPowerOfTwo(int value)
{
    int p = 1;
    while (p < value && p < (1 << 30))
        p <<= 1;
    const int q = p / 2;
    return q > 0 && value - q < p - value ? q : p;
}

bool IsPowerOfTwoSize(int v)
{
    // A power of two has a single bit set, which v & (v - 1) clears. Zero would pass that test
    // too, hence v > 0.
    return v > 0 && (v & (v - 1)) == 0;
}
} // namespace

RenderTexture::RenderTexture(ObjectCreationMode mode)
    : Texture(mode), m_Width(256), m_Height(256), m_ColorFormat(kRTFormatARGB32), m_DepthFormat(kDepthFormat24),
      m_IsPowerOfTwo(false), m_IsCubemap(false), m_MipMap(false), m_DeviceExtra(0)
{
    m_TextureSettings.m_WrapMode = 1;
    gRenderTextures.insert(this);
}

RenderTexture::~RenderTexture()
{
    // Release also clears the active pointer if it refers to this object, so no dangling pointer
    // remains.
    Release();
    gRenderTextures.erase(this);
}

// ---- Texture queries ----

int RenderTexture::GetDimension() const
{
    if (m_IsCubemap)
        return kTextureDimensionCube;
    // Textures that are not flagged as power of two use the rectangle dimension, whatever their
    // actual size.
    return m_IsPowerOfTwo ? kTextureDimension2D : kTextureDimensionRect;
}

void RenderTexture::ApplySettings()
{
    m_TextureSettings.Apply(UInt32(GetInstanceID()), GetDimension(), HasMipMap(), m_ColorFormat == kRTFormatDepth);
    NotifyMipBiasChanged();
}

void RenderTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Sizes of at least 1, the nearest powers of two when asked for.
    if (m_Width < 1)
        m_Width = 1;
    if (m_Height < 1)
        m_Height = 1;
    // Runs after the minimum of 1 is applied. A size of 300 by 200 becomes 256 by 256.
    if (m_IsPowerOfTwo)
    {
        m_Width = ClosestPowerOfTwo(m_Width);
        m_Height = ClosestPowerOfTwo(m_Height);
    }
    // Depth textures have no mip maps; cube maps are square.
    if (m_ColorFormat == kRTFormatDepth)
        m_MipMap = false;
    // Width is already rounded at this point, so a power-of-two cube map gets a matching height.
    if (m_IsCubemap)
        m_Height = m_Width;
    // Non-power-of-two and depth textures clamp.
    if ((!m_IsPowerOfTwo && m_TextureSettings.m_WrapMode == 0) || m_ColorFormat == kRTFormatDepth)
        m_TextureSettings.m_WrapMode = 1;
    // Comes last because it derives its values from the corrected sizes. No device target is made
    // here.
    UpdateUVScaleAndTexelSize();
}

// Rectangle textures may be addressed in pixels instead of 0 to 1. At 640 by 480 that means a
// texel size of 1 and a scale of (640, 480); otherwise the texel size is (1/640, 1/480) and the
// scale 1.
void RenderTexture::UpdateUVScaleAndTexelSize()
{
    const bool pixelAddressed = IsGfxDeviceCreated() && GetGfxDevice().m_RectRenderTextureUVs != 0;
    if (m_IsPowerOfTwo || !pixelAddressed)
    {
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
        SetUVScale(1.0f, 1.0f);
    }
    else
    {
        SetTexelSize(1.0f, 1.0f);
        SetUVScale(float(m_Width), float(m_Height));
    }
}

// ---- Device target ----

bool RenderTexture::Create()
{
    if (!IsEnabled() || !IsGfxDeviceCreated())
        return false;
    GfxDevice& device = GetGfxDevice();
    // An existing target is destroyed with the extra value it was created with, before that value
    // is cleared.
    if (m_RenderTexture.IsValid())
        device.DestroyRenderTexture(m_RenderTexture, m_DeviceExtra);
    m_DeviceExtra = 0;

    // The description must be one the device can make.
    if (m_IsPowerOfTwo && (!IsPowerOfTwoSize(m_Width) || !IsPowerOfTwoSize(m_Height)))
    {
        ErrorStringObject("RenderTexture.Create failed: width or height is not a power of two", this);
        return false;
    }
    if (m_Width <= 0 || m_Height <= 0)
    {
        ErrorStringObject("RenderTexture.Create failed: width & height must be larger than 0", this);
        return false;
    }
    if (m_IsCubemap && (!m_IsPowerOfTwo || m_Width != m_Height))
    {
        ErrorStringObject("RenderTexture.Create failed: cube maps must be power of two and width must match height",
                          this);
        return false;
    }
    const int maxSize = gGraphicsCaps.maxRenderTextureSize;
    const char* tooLarge = "RenderTexture.Create failed: width and height must be smaller than max Render Texture Size";
    // Sizes that need not be powers of two are refused rather than shrunk.
    if (!m_IsPowerOfTwo && !m_IsCubemap && (m_Width > maxSize || m_Height > maxSize))
    {
        ErrorStringObject(tooLarge, this);
        return false;
    }
    // Power-of-two textures too large for the device are halved, never below 4; a device limit under
    // that floor refuses them.
    while (m_Width > maxSize || m_Height > maxSize)
    {
        // Without this exit the loop would never end for a limit below 4, since neither side
        // shrinks further.
        if (m_Width <= 4 && m_Height <= 4)
        {
            ErrorStringObject(tooLarge, this);
            return false;
        }
        // Writes to the description itself, so the object reports the reduced size afterwards.
        // With a limit of 1024, 4096 by 8 becomes 2048 by 4 and then 1024 by 4.
        m_Width = m_Width / 2 > 4 ? m_Width / 2 : 4;
        m_Height = m_Height / 2 > 4 ? m_Height / 2 : 4;
    }

    int extra = 0;
    m_RenderTexture = device.CreateRenderTexture(GetInstanceID(), m_Width, m_Height, m_DepthFormat, m_IsPowerOfTwo,
                                                 m_IsCubemap, m_MipMap, m_ColorFormat, &extra);
    if (!m_RenderTexture.IsValid())
    {
        ErrorStringObject("RenderTexture.Create failed", this);
        return false;
    }
    // Kept because DestroyRenderTexture needs it together with the handle.
    m_DeviceExtra = extra;
    ApplySettings();
    // The sizes may have been halved above, so the scale and texel size are worked out again.
    UpdateUVScaleAndTexelSize();
    return true;
}

// Can be called repeatedly: the handle is reset, so a second call finds nothing to destroy. The
// description is kept and Create can build the target again.
void RenderTexture::Release()
{
    if (gActiveRenderTexture == this)
    {
        ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!", this);
        gActiveRenderTexture = nullptr;
    }
    if (m_RenderTexture.IsValid() && IsGfxDeviceCreated())
        GetGfxDevice().DestroyRenderTexture(m_RenderTexture, m_DeviceExtra);
    m_RenderTexture.Reset();
    m_DeviceExtra = 0;
}

// ---- Description ----

void RenderTexture::SetWidth(int width)
{
    // A created target has its size fixed, so the description may change only before Create or
    // after Release.
    if (IsCreated())
    {
        ErrorStringObject("Resizing of render texture that is loaded not supported!", this);
        return;
    }
    m_Width = width;
    UpdateUVScaleAndTexelSize();
}

void RenderTexture::SetHeight(int height)
{
    if (IsCreated())
    {
        ErrorStringObject("Resizing of render texture that is loaded not supported!", this);
        return;
    }
    m_Height = height;
    UpdateUVScaleAndTexelSize();
}

void RenderTexture::SetColorFormat(int format)
{
    if (IsCreated())
    {
        ErrorStringObject("Changing format of render texture that is loaded not supported!", this);
        return;
    }
    m_ColorFormat = format;
}

void RenderTexture::SetDepthFormat(int format)
{
    if (IsCreated())
    {
        ErrorStringObject("Setting depth of render texture that is loaded not supported!", this);
        return;
    }
    m_DepthFormat = format;
}

void RenderTexture::SetIsCubemap(bool cube)
{
    if (IsCreated())
    {
        ErrorStringObject("Setting cubemap mode of render texture that is loaded not supported!", this);
        return;
    }
    m_IsCubemap = cube;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    if (IsCreated())
    {
        ErrorStringObject("Setting mipmap mode of render texture that is loaded not supported!", this);
        return;
    }
    // The request is dropped without a message when the device has no mip maps for render
    // textures.
    m_MipMap = mipMap && gGraphicsCaps.hasRenderTextureMipmaps;
}

void RenderTexture::SetIsPowerOfTwo(bool pot)
{
    if (pot == m_IsPowerOfTwo)
        return;
    m_IsPowerOfTwo = pot;
    SetDirty();
    if (IsCreated())
    {
        // Unlike the other setters, this one rebuilds a live target, and its contents are not
        // carried over. Create checks the sizes against the new setting; they are not rounded
        // here.
        Release();
        Create();
    }
}

void RenderTexture::SetGlobalProperty(Glazewerk::FastPropertyName const& name)
{
    Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared);
    if (sheet == nullptr)
        return;
    sheet->SetTexture(name, GetInstanceID());
    // Clears the texture matrix stored under this name, so one set for another texture does not
    // carry over.
    if (Glazewerk::TexEnv* env = sheet->GetTexEnv(name))
        env->ClearMatrix();
}

// ---- The active target ----

bool RenderTexture::IsEnabled()
{
    return gGraphicsCaps.hasRenderToTexture && gIsRenderTexEnabled;
}

void RenderTexture::SetEnabled(bool enabled)
{
    if (!enabled)
    {
        // Unbinds and releases everything before the flag drops. Enabling again creates nothing;
        // each target is rebuilt when it is next activated.
        SetActive(nullptr);
        ReleaseAll();
    }
    gIsRenderTexEnabled = enabled;
}

void RenderTexture::SetActive(RenderTexture* texture, int face)
{
    if (!IsGfxDeviceCreated())
        return;
    GfxDevice& device = GetGfxDevice();
    // The texture is made on first use; without render textures the back buffer serves.
    if (!IsEnabled())
        texture = nullptr;
    // If creation fails, the back buffer is bound instead, so drawing still has a target.
    if (texture != nullptr && !texture->IsCreated() && !texture->Create())
        texture = nullptr;
    // Bind, and take the new target when the device did.
    const ObjectHandle<RenderTexture_Tag> previous = device.GetActiveRenderTexture();
    const ObjectHandle<RenderTexture_Tag> handle = texture != nullptr ? texture->m_RenderTexture
                                                                     : ObjectHandle<RenderTexture_Tag>();
    device.SetActiveRenderTexture(handle, face);
    // The device has already been given the face. When the target is the same, the viewport and
    // projection setting stay as they are, so switching between cube faces ends here.
    if (handle.object == previous.object)
        return;
    // The pointer follows what the device reports, so a refused bind leaves the former texture
    // recorded.
    if (device.GetActiveRenderTexture().object == handle.object)
        gActiveRenderTexture = texture;
    // The target's viewport and projection orientation.
    if (texture != nullptr)
    {
        device.SetViewport(0, 0, texture->m_Width, texture->m_Height);
        // Textures need a flipped projection on devices that do not use OpenGL texture
        // coordinates.
        device.SetInvertProjectionMatrix(device.m_UsesOpenGLTextureCoords == 0);
    }
    else
    {
        device.SetInvertProjectionMatrix(false);
        int viewport[4] = {0, 0, 0, 0};
        // Back on the screen, the viewport is the render manager's current one, adjusted to the
        // device's vertical direction; without a manager it is empty.
        if (RenderManager* manager = GetRenderManager())
            for (int i = 0; i < 4; ++i)
                viewport[i] = manager->GetCurrentViewport()[i];
        FlipScreenRectIfNeeded(device, viewport);
        device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
}

RenderTexture* RenderTexture::GetActive()
{
    return gActiveRenderTexture;
}

int RenderTexture::GetActiveFace()
{
    return IsGfxDeviceCreated() ? GetGfxDevice().GetActiveRenderFace() : -1;
}

void RenderTexture::ReleaseAll()
{
    // Unbinding first keeps Release from reporting an active texture. Release does not alter the
    // set, so the loop over it stays valid.
    SetActive(nullptr);
    for (RenderTexture* texture : gRenderTextures)
        texture->Release();
}

size_t RenderTexture::GetLiveCount()
{
    // Counts objects, whether or not they have a device target.
    return gRenderTextures.size();
}

IMPLEMENT_CLASS(RenderTexture)
IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)
