#pragma once

// The graphics device: the one object every draw reaches GL through. A single concrete class over
// OpenGL ES 1.1 fixed function; its state cache keeps redundant GL calls off the pipeline, features
// the API lacks are refused with an error line naming them, and memory GL may still read is freed
// only after the frame was presented.

#include <vector>

#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceStats.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceTypes.h"
#include "Runtime/Utilities/Types.h"

class ImageReference;
class VBO;
class DynamicVBO;
class DynamicGLESVBO;
class ImmediateModeGLES;
namespace Glazewerk
{
class TextureBinding;
}

// Calls the device makes into the layers above it, installed at start-up. Unset entries fall back to
// what a headless run without a shell or screen manager needs.
struct GfxDeviceHooks
{
    // Hands the frame statistics to the shell and presents the surface (null: nothing to present).
    void (*presentContext)() = nullptr;
    // The screen manager's orientation (null: portrait).
    bool (*isPortraitOrientation)() = nullptr;
};
void SetGfxDeviceHooks(const GfxDeviceHooks& hooks);
const GfxDeviceHooks& GetGfxDeviceHooks();

// What the device needs of the shader system's texture stages, installed by it at start-up. The
// device never looks inside a binding itself.
struct TextureStageGLES
{
    UInt32 rgbCombiner;
    UInt32 alphaCombiner;
    float constantColor[4];
};
struct TextureBindingHooks
{
    // The binding at an index of a pass's array.
    const Glazewerk::TextureBinding* (*bindingAt)(const Glazewerk::TextureBinding* bindings, int index) = nullptr;
    // Its combiner words and constant colour.
    void (*describe)(const Glazewerk::TextureBinding& binding, TextureStageGLES* out) = nullptr;
    // Whether the texture property's dimension and coordinate generation can run on this device.
    bool (*isSupported)(const Glazewerk::TextureBinding& binding) = nullptr;
    // Applies the property's texture environment to a unit (binds, activates, transform, bias).
    void (*applyTexEnv)(const Glazewerk::TextureBinding& binding, int unit) = nullptr;
};
void SetTextureBindingHooks(const TextureBindingHooks& hooks);
const TextureBindingHooks& GetTextureBindingHooks();

class GfxDevice
{
public:
    struct AppliedRecord
    {
        int id;
        int version;
    };

    // Needs a current GL ES context with the entry points loaded.
    GfxDevice();
    ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // Forgets the cached state so that state changed behind the device is sent again.
    void InvalidateState();
    // Forgets only the cached client arrays (code that set arrays with GL directly calls it after).
    void InvalidateVertexInput();

    // Pass state.
    void SetDepthParams(int write, int func); // DepthWriteMode, CompareFunction
    void SetAppDepthWriteMode(bool on);
    void SetAlphaTest(int func, float value, bool alphaToMask);
    void SetCulling(int mode); // CullMode
    void SetBlending(int src, int dst); // BlendMode
    void SetAppBlendModes(int src, int dst);
    void SetColorWriteMask(int mask); // 8 red, 4 green, 2 blue, 1 alpha
    void Clear(bool color, bool depth, const float* rgba, float depthValue);
    void SetNormalization(int mode);
    void SetLighting(bool on, bool separateSpecular);
    void SetColorMaterial(int mode);
    void SetMaterial(const float* ambient, const float* diffuse, const float* specular, const float* emissive,
                     float shininess);
    void SetColor(const float* rgba);
    // The current colour is unknown (a colour array was drawn).
    void InvalidateColor();
    // The current colour: the one last set, read back from GL only while it is unknown.
    void GetCurrentColor(float* rgba) const;
    void EnableFog(int mode, float start, float end, float density, const float* color);
    void DisableFog();
    void SetPolygonOffset(float, float) {}
    void SetBlendColor(const float*) {}
    void SetShaders(int vertexType, unsigned vertexID, int fragmentType, unsigned fragmentID);
    bool IsShaderActive(int) const { return false; }

    // Textures.
    void SetTexture(int unit, unsigned texID, int dimension, bool);
    void ClearTexture(int unit);
    void ActivateTextureUnit(int unit);
    void SetTextureParams(unsigned texID, int dimension, int filter, int wrap, int aniso, bool hasMipMap);
    void SetTextureBias(int unit, float bias);
    void SetTextureTransform(int unit, int dimension, int texGen, bool identity, const float* matrix);
    void SetTextureBorder(unsigned texID, int dimension, const float* color);
    bool IsPositionRequiredForTexGen(int unit) const;
    bool IsNormalRequiredForTexGen(int unit) const;
    ObjectHandle<SetTextures_Tag> CreateSetTextures(int count, const Glazewerk::TextureBinding* bindings, bool,
                                                    bool);
    void DeleteSetTextures(ObjectHandle<SetTextures_Tag>& handle);
    void ApplySetTextures(ObjectHandle<SetTextures_Tag> handle, int firstUnit);
    void UploadTextureRect() {}
    void UploadTextureCube();
    void UploadTexture3D();
    void DeleteTexture(unsigned texID);
    bool IsTextureCreated(unsigned texID) const;
    // Texture upload (TexturesGLES.cpp).
    void UploadTexture2D(unsigned texID, int dimension, const UInt8* data, int width, int height, UInt32 format,
                         int mipCount, bool reload, int masterTextureLimit);
    // Copies the framebuffer rectangle (left, bottom, width, height) into image at (destX, destY),
    // clipped to the image (TexturesGLES.cpp).
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY);

    // Matrices, viewport and scissor. A projection or a viewport equal to what GL holds is not sent again.
    void SetProjectionMatrix(const float* m, bool);
    void SetMatrix(const float* m);
    void GetMatrix(float* out) const;
    void MultMatrix(const float* m);
    void PushMatrix();
    void PopMatrix();
    void PushMVPMatrices();
    void PopMVPMatrices();
    void SetIdentityMatrix();
    void SetInvertProjectionMatrix(bool invert);
    bool GetInvertProjectionMatrix() const;
    void SetAppBackfaceMode(bool on);
    void SetUserBackfaceMode(bool on);
    void SetViewport(int x, int y, int width, int height);
    void GetViewport(int* out) const;
    void SetScissor(bool on);
    void SetScissorRect(int x, int y, int width, int height);
    void GetScissorRect(int* out) const;
    // The back buffer's pixels per screen point on each axis (1, 1 until the shell sets them): viewports
    // and scissor rectangles on the back buffer are given in points and sent to GL in pixels, so the
    // screen's picture fills a surface of any size. Render targets are addressed in their own pixels.
    void SetScreenPixelScale(float x, float y);
    float GetScreenPixelScaleX() const { return m_ScreenPixelScale[0]; }
    float GetScreenPixelScaleY() const { return m_ScreenPixelScale[1]; }

    // Lights.
    void SetLight(int light, const GfxVertexLight& l, bool);
    void EnableLight(int light);
    void DisableLight(int light);
    // DisableLight for every light from first up that the device has.
    void DisableLightsFrom(int first);
    void SetAmbient(const float* rgba);

    // Geometry and frames.
    VBO* CreateVBO();
    void DeleteVBO(VBO* vbo);
    DynamicVBO& GetDynamicVBO();
    void BeforeDrawCall();
    // Frames nobody sees: with back-buffer drawing off (a headless shell's frames that are not written),
    // draws and clears into the back buffer do not reach GL, while every state call, upload and statistic
    // goes on as usual; render targets always draw. A read of the back buffer (a screenshot, a
    // read-back) turns it on for the rest of the run, from that read on.
    void SetBackBufferDrawing(bool on) { m_BackBufferDrawing = on; }
    bool GetBackBufferDrawing() const { return m_BackBufferDrawing || m_BackBufferRead; }
    void KeepBackBufferDrawn() { m_BackBufferRead = true; }
    // Whether a draw or clear now reaches the bound target.
    bool DrawsToTarget() const { return m_ActiveRenderTexture.IsValid() || GetBackBufferDrawing(); }
    bool BeginFrame() { return true; }
    void EndFrame() {}
    void PresentFrame();
    // A block GL may read until the frame is presented; freed (with free) after the next present.
    void AddDeferredFree(void* block);
    size_t GetDeferredFreeCount() const { return m_DeferredFrees.size(); }

    // Render targets (RenderTextureGLES.cpp): OES framebuffer objects whose colour texture is named by
    // the texture's instance ID, with an optional depth renderbuffer (its name is the extra value).
    // Cube maps, depth-format colour buffers and mip maps are refused (null handle).
    ObjectHandle<RenderTexture_Tag> CreateRenderTexture(int textureID, int width, int height, int depthFormat,
                                                        bool isPowerOfTwo, bool cube, bool mipMap, int colorFormat,
                                                        int* extra);
    void DestroyRenderTexture(ObjectHandle<RenderTexture_Tag>& handle, int extra);
    // Binds a target (null: the back buffer, the framebuffer bound when the device was made).
    void SetActiveRenderTexture(ObjectHandle<RenderTexture_Tag> handle, int face);
    ObjectHandle<RenderTexture_Tag> GetActiveRenderTexture() const { return m_ActiveRenderTexture; }
    int GetActiveRenderFace() const { return m_ActiveRenderFace; }
    // Reads the back buffer's rectangle (left, bottom, width, height) as RGBA32 rows, bottom row first,
    // into width × height × 4 bytes; false for an empty rectangle or no buffer.
    bool CaptureScreenshot(int left, int bottom, int width, int height, UInt8* rgba);

    // Immediate-mode geometry (ImmediateModeGLES): primitive 0 triangles, 1 strip, 2 quads, 3 lines;
    // false for any other primitive.
    bool ImmediateBegin(int primitive);
    void ImmediateVertex(float x, float y, float z);
    void ImmediateColor(float r, float g, float b, float a);
    void ImmediateTexCoordAll(float x, float y, float z);
    void ImmediateTexCoord(int unit, float x, float y, float z);
    void ImmediateEnd();

    GfxDeviceStats& GetStats() { return m_Stats; }
    const DeviceStateGL& GetState() const { return *m_State; }
    // The app entries of the blend table (GL factors) and of the depth-write table.
    int GetAppSrcBlend() const { return m_AppSrcBlend; }
    int GetAppDstBlend() const { return m_AppDstBlend; }
    int GetAppDepthWrite() const { return m_AppDepthWrite; }
    // The client arrays as last sent to GL (VertexInputGLES sets them).
    VertexInputStateGLES& GetVertexInputState() { return m_State->vertexInput; }
    AppliedRecord* GetAppliedTexEnvs() { return m_AppliedTexEnvs; }
    AppliedRecord* GetAppliedLights() { return m_AppliedLights; }

    int m_RendererType;
    UInt8 m_UsesOpenGLTextureCoords;
    UInt8 m_UsesHalfTexelOffset;
    UInt8 m_RectRenderTextureUVs;

private:
    bool CheckTextureUnit(int unit) const;
    // glActiveTexture, skipped when the unit is already active.
    void ActivateUnitGL(int unit);
    bool CheckLight(int light) const;
    // A rectangle of the bound target in its pixels: on the back buffer (screen true) the rectangle is in
    // points and its edges are scaled and rounded; a render target's rectangle is unchanged.
    void ToTargetPixels(bool screen, int x, int y, int width, int height, int* out) const;
    // glReadPixels of a rectangle of the bound target as RGBA32 into width × height × 4 bytes: on a
    // scaled back buffer the rectangle is in points and each point takes the pixel at its centre.
    void ReadTargetPixels(bool screen, int left, int bottom, int width, int height, UInt8* rgba) const;
    // The model-view record kept beside GL's stack by the pushes and pops.
    void PushModelViewRecord();
    void PopModelViewRecord();

    DeviceStateGL* m_State;
    struct ModelViewRecord
    {
        UInt8 known;
        float matrix[16];
    };
    std::vector<ModelViewRecord> m_ModelViewStack;
    std::vector<void*> m_DeferredFrees;
    AppliedRecord m_AppliedTexEnvs[kMaxSupportedTextureUnitsGLES];
    AppliedRecord m_AppliedLights[kMaxSupportedVertexLightsGLES];
    GfxDeviceStats m_Stats;
    DynamicGLESVBO* m_DynamicVBO;
    ImmediateModeGLES* m_Immediate;
    // Entries 15 and 16 of the blend table (the app's source and destination factors), and the app
    // entry of the depth-write table.
    int m_AppSrcBlend;
    int m_AppDstBlend;
    int m_AppDepthWrite;
    // The framebuffer that stands for the back buffer, and the bound render target.
    unsigned m_BackBufferFramebuffer;
    ObjectHandle<RenderTexture_Tag> m_ActiveRenderTexture;
    int m_ActiveRenderFace;
    float m_ScreenPixelScale[2] = {1.0f, 1.0f};
    bool m_BackBufferDrawing = true;
    bool m_BackBufferRead = false;
};

// Creates the device (through the installed creator, else on the current context) and makes it the
// global one; false when none could be made.
bool InitializeGfxDevice();
GfxDevice& GetGfxDevice();
bool IsGfxDeviceCreated();
// Replaces the global device (tests and the shell); the caller keeps ownership.
void SetGfxDevice(GfxDevice* device);
// Called each time a device becomes the global one (InitializeGfxDevice, SetGfxDevice with a device):
// layers above put on it what they made before there was one. Installed once; the same callback twice
// is kept once.
typedef void (*GfxDeviceInstalledCallback)();
void AddGfxDeviceInstalledCallback(GfxDeviceInstalledCallback callback);
// The shell's creator; null restores the default (CreateGfxDeviceOnCurrentContext).
typedef GfxDevice* (*GfxDeviceCreateFunc)();
void SetGfxDeviceCreateFunction(GfxDeviceCreateFunc create);
// Fills the capabilities and builds a device on the current context; null without loaded GL.
GfxDevice* CreateGfxDeviceOnCurrentContext();
