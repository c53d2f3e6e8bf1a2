// Render targets on OpenGL ES 1.1: OES framebuffer objects with a colour texture and an optional depth
// renderbuffer; switching between them and the back buffer; reading the back buffer for screenshots.

#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Each render target is a heap-allocated record of GL names, passed around as a handle whose null
// object stands for the back buffer. Creating one attaches the caller's texture to a new
// framebuffer and then puts the previous binding back; destroying one frees the GL objects and the
// record. The methods share m_ActiveRenderTexture as the note of what is bound.
// SetActiveRenderTexture skips GL when the handle matches it, so code that binds a framebuffer
// directly has to restore the old one before returning.
char const* const kRenderTextureSourcePath = "Runtime/GfxDevice/opengles/RenderTextureGLES";

// What a render-target handle points at.
struct RenderTargetGLES
{
    GLuint framebuffer;
    // 0 when the target was made without depth; both places that delete it check for this.
    GLuint depthBuffer;
    GLuint texture;
};

void LogError(std::string const& message)
{
    DebugStringToFile(message, 0, kRenderTextureSourcePath, __LINE__, kModeError);
}

// Matches whole names in the space-separated list: a hit counts only between spaces or the ends of
// the list, so GL_OES_depth24 is not found inside a longer name that starts with it.
bool HasExtension(char const* name)
{
    char const* all = reinterpret_cast<char const*>(g_GL->GetString(GL_EXTENSIONS));
    if (all == nullptr)
        return false;
    const size_t length = std::strlen(name);
    for (char const* at = std::strstr(all, name); at != nullptr; at = std::strstr(at + length, name))
        if ((at == all || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}
} // namespace

ObjectHandle<RenderTexture_Tag> GfxDevice::CreateRenderTexture(int textureID, int width, int height, int depthFormat,
                                                               bool, bool cube, bool mipMap, int colorFormat,
                                                               int* extra)
{
    *extra = 0;
    ObjectHandle<RenderTexture_Tag> none;
    // What this device cannot hold.
    if (g_GL == nullptr || textureID == 0 || width < 1 || height < 1 || cube || colorFormat != 0)
        return none;
    // A limit of 0 turns this check off.
    if (gGraphicsCaps.maxRenderTextureSize > 0 &&
        (width > gGraphicsCaps.maxRenderTextureSize || height > gGraphicsCaps.maxRenderTextureSize))
        return none;
    (void)mipMap; // render textures here have no mip maps

    // The colour texture under the texture's own name, unfiltered by mip maps.
    for (int i = 0; i < 16 && g_GL->GetError() != GL_NO_ERROR; ++i)
    {
    }
    ActivateUnitGL(0);
    g_GL->BindTexture(GL_TEXTURE_2D, GLuint(textureID));
    // The null pointer reserves storage without filling it, so the contents are undefined until
    // something is drawn.
    g_GL->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // GL's default minifying filter needs mip levels; with level 0 alone the texture would count
    // as incomplete.
    g_GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    g_GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    g_GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    g_GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Unit 0 now holds this texture.
    m_State->textures[0].texID = GLuint(textureID);

    // The framebuffer with the texture and, when asked for, a depth buffer.
    RenderTargetGLES target = {0, 0, GLuint(textureID)};
    g_GL->GenFramebuffersOES(1, &target.framebuffer);
    g_GL->BindFramebufferOES(GL_FRAMEBUFFER_OES, target.framebuffer);
    g_GL->FramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, target.texture, 0);
    if (depthFormat != 0)
    {
        static const bool has24 = HasExtension("GL_OES_depth24");
        // 24 bits need both depthFormat 2 and the extension; 2 without it, or any other non-zero
        // value, gets 16 bits.
        const GLenum storage = depthFormat == 2 && has24 ? GL_DEPTH_COMPONENT24_OES : GL_DEPTH_COMPONENT16_OES;
        g_GL->GenRenderbuffersOES(1, &target.depthBuffer);
        g_GL->BindRenderbufferOES(GL_RENDERBUFFER_OES, target.depthBuffer);
        g_GL->RenderbufferStorageOES(GL_RENDERBUFFER_OES, storage, width, height);
        g_GL->FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                         target.depthBuffer);
    }
    const GLenum status = g_GL->CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    // Reserving storage can fail, for instance for lack of memory, so the error is read besides
    // the status. The loop above cleared older errors so that they do not count against this
    // target.
    const GLenum error = g_GL->GetError();

    // Back to the target that was bound.
    RenderTargetGLES const* active = static_cast<RenderTargetGLES const*>(m_ActiveRenderTexture.object);
    g_GL->BindFramebufferOES(GL_FRAMEBUFFER_OES, active != nullptr ? active->framebuffer : m_BackBufferFramebuffer);
    if (status != GL_FRAMEBUFFER_COMPLETE_OES || error != GL_NO_ERROR)
    {
        LogError("Render texture of " + std::to_string(width) + "x" + std::to_string(height) +
                 " could not be made complete on the device");
        // Only the names generated here are deleted; the texture name came from the caller and
        // stays.
        g_GL->DeleteFramebuffersOES(1, &target.framebuffer);
        if (target.depthBuffer != 0)
            g_GL->DeleteRenderbuffersOES(1, &target.depthBuffer);
        return none;
    }
    *extra = int(target.depthBuffer);
    // The handle now owns this heap copy, which DestroyRenderTexture deletes.
    return ObjectHandle<RenderTexture_Tag>(new RenderTargetGLES(target));
}

// Switching to the screen has to come before the delete: m_ActiveRenderTexture would otherwise
// keep pointing at the freed record, which CreateRenderTexture and CaptureScreenshot read. A null
// handle is a no-op, and the caller's handle ends up reset.
void GfxDevice::DestroyRenderTexture(ObjectHandle<RenderTexture_Tag>& handle, int)
{
    RenderTargetGLES* target = static_cast<RenderTargetGLES*>(handle.object);
    if (target == nullptr)
        return;
    // The screen takes over from a target that goes away while bound.
    if (m_ActiveRenderTexture.object == target)
        SetActiveRenderTexture(ObjectHandle<RenderTexture_Tag>(), -1);
    if (g_GL != nullptr)
    {
        g_GL->DeleteFramebuffersOES(1, &target->framebuffer);
        if (target->depthBuffer != 0)
            g_GL->DeleteRenderbuffersOES(1, &target->depthBuffer);
        // The colour texture goes too, although its name was passed in at creation.
        g_GL->DeleteTextures(1, &target->texture);
    }
    // A deleted texture leaves its units bound to none.
    for (TextureUnitStateGLES& unit : m_State->textures)
        if (unit.texID == target->texture)
            unit.texID = 0;
    delete target;
    handle.Reset();
}

// The face is stored before the early return, so a new face on the same target is still recorded,
// without a GL call. A null handle selects the back buffer.
void GfxDevice::SetActiveRenderTexture(ObjectHandle<RenderTexture_Tag> handle, int face)
{
    m_ActiveRenderFace = face;
    if (handle.object == m_ActiveRenderTexture.object)
        return;
    RenderTargetGLES const* target = static_cast<RenderTargetGLES const*>(handle.object);
    if (g_GL != nullptr)
        g_GL->BindFramebufferOES(GL_FRAMEBUFFER_OES, target != nullptr ? target->framebuffer : m_BackBufferFramebuffer);
    m_ActiveRenderTexture = handle;
}

bool GfxDevice::CaptureScreenshot(int left, int bottom, int width, int height, UInt8* rgba)
{
    if (g_GL == nullptr || rgba == nullptr || width < 1 || height < 1)
        return false;
    KeepBackBufferDrawn();
    // The back buffer, whatever target is bound.
    RenderTargetGLES const* active = static_cast<RenderTargetGLES const*>(m_ActiveRenderTexture.object);
    // Bound directly, leaving m_ActiveRenderTexture alone, so it still names the target to bind
    // again after the read.
    if (active != nullptr)
        g_GL->BindFramebufferOES(GL_FRAMEBUFFER_OES, m_BackBufferFramebuffer);
    ReadTargetPixels(true, left, bottom, width, height, rgba);
    if (active != nullptr)
        g_GL->BindFramebufferOES(GL_FRAMEBUFFER_OES, active->framebuffer);
    return g_GL->GetError() == GL_NO_ERROR;
}
