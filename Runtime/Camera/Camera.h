#pragma once

// The component that looks at the scene: view and projection settings, the viewport inside the window,
// how the target is cleared, which layers it sees and how far, its culler and its render queue; the
// conversions between world, viewport and screen; culling and drawing one frame.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Camera/BitField.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class CameraRenderable;
class IntermediateRenderer;
class RetainedRenderQueue;
class Camera;
class Shader;
namespace Krelo
{
class Material;
}
struct Ray;

// Render flags of RenderCamera and DoSetup.
enum
{
    kRenderFlagDrawLayersWhenDisabled = 1,
    kRenderFlagSetRenderTarget = 2,
    kRenderFlagPrepareImageFilters = 4
};

// The device state of a render under way, kept across a render on demand.
struct CameraRenderOldState
{
    PPtr<Krelo::Material> material;
    PPtr<Shader> shader;
    int subShaderIndex = 0;
    int passIndex = 0;
    int viewport[4] = {0, 0, 0, 0};
    PPtr<Camera> camera;
    PPtr<RenderTexture> activeTexture;
};

class Camera : public Behaviour
{
public:
    REGISTER_DERIVED_CLASS(Camera, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    enum ClearMode
    {
        kSkybox = 1,
        kSolidColor = 2,
        kDepthOnly = 3,
        kDontClear = 4
    };

    explicit Camera(ObjectCreationMode mode);
    ~Camera() override;

    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void TransformChanged(int mask);

    // Matrices.
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    const Matrix4x4f& GetProjectionMatrix() const;
    void GetImplicitProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const;
    const Matrix4x4f& GetWorldToClipMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4f& m);
    void ResetWorldToCameraMatrix();
    void SetProjectionMatrix(const Matrix4x4f& m);
    void ResetProjectionMatrix();
    bool IsImplicitProjection() const { return m_ImplicitProjectionMatrix; }
    bool IsImplicitAspect() const { return m_ImplicitAspect; }

    float GetAspect() const { return m_Aspect; }
    void SetAspect(float aspect);
    void ResetAspect();
    virtual void WindowSizeHasChanged();
    virtual Rectf GetParentViewSize() const;

    // Viewport rectangles.
    void SetNormalizedViewportRect(const Rectf& r);
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    Rectf GetScreenViewportRect() const;
    void SetScreenViewportRect(const Rectf& r);
    Rectf GetRenderRectangle() const;
    void SetGLViewport(const Rectf& r);

    // Conversions.
    Vector3f WorldToScreenPoint(const Vector3f& p, bool* ok = nullptr) const;
    Vector3f WorldToViewportPoint(const Vector3f& p) const;
    Vector3f ScreenToWorldPoint(const Vector3f& s) const;
    Vector3f ViewportToWorldPoint(const Vector3f& v) const;
    Vector3f ViewportToScreenPoint(const Vector3f& v) const;
    Vector3f ScreenToViewportPoint(const Vector3f& s) const;
    Ray ScreenPointToRay(const Vector2f& s) const;
    Ray ViewportPointToRay(const Vector2f& v) const;
    float CalculateFarPlaneWorldSpaceLength() const;

    // Settings.
    int GetClearFlags() const { return int(m_ClearFlags); }
    void SetClearFlags(int flags) { m_ClearFlags = UInt32(flags); SetDirty(); }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& c) { m_BackGroundColor = c; SetDirty(); }
    float GetNear() const { return m_NearClip; }
    float GetFar() const { return m_FarClip; }
    float GetFov() const { return m_FieldOfView; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    bool GetOrthographic() const { return m_Orthographic; }
    void SetNear(float v) { m_NearClip = v; MarkProjectionDirty(); }
    void SetFar(float v) { m_FarClip = v; MarkProjectionDirty(); }
    void SetFov(float v) { m_FieldOfView = v; MarkProjectionDirty(); }
    void SetOrthographicSize(float v) { m_OrthographicSize = v; MarkProjectionDirty(); }
    void SetOrthographic(bool v) { m_Orthographic = v; MarkProjectionDirty(); }
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth);
    UInt32 GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(UInt32 mask) { m_CullingMask.m_Bits = mask; SetDirty(); }
    RenderTexture* GetTargetTexture() const { return m_TargetTexture; }
    void SetTargetTexture(RenderTexture* texture);
    // The texture drawn into during the current render (a filter's source or the target; null: screen).
    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
    ImageFilters& GetImageFilters() { return m_ImageFilters; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float* distances);
    void GetRelativeCullDistances(float* out) const;
    void SetReplacementShader(Shader* shader, const std::string& tag);
    Shader* GetReplacementShader() const;
    const std::string& GetReplacementTag() const { return m_ReplacementTag; }
    // The enabled Skybox component's material, else the render settings' skybox material.
    Krelo::Material* GetSkyboxMaterial() const;
    void CopyFrom(const Camera& other);

    // Camera layers.
    void AddRenderable(CameraRenderable* layer) { m_RenderLayers.push_back(layer); }
    void RemoveRenderable(CameraRenderable* layer);
    const std::vector<CameraRenderable*>& GetRenderLayers() const { return m_RenderLayers; }
    std::vector<IntermediateRenderer*>& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    // The end of the frame: destroys the one-frame renderers left queued for any camera (one that did
    // not render this frame keeps them until here).
    static void ClearAllIntermediateRenderers();
    const std::vector<SceneSlot*>& GetVisibleSlots() const { return m_VisibleSlots; }

    // Culling and drawing. DoCull, RenderCamera and DoRender answer false when a script destroyed the
    // camera or its game object in one of the camera's messages: they stop there, and the caller must
    // not touch the camera again.
    bool IsDegenerate() const;
    bool DoCull(bool force, const Vector3f& position, bool useVisibility);
    virtual bool RenderCamera(int flags, Shader* replacementShader, const std::string& tag);
    void DoSetup(int flags);
    typedef void (*DrawCallback)(RetainedRenderQueue& queue, std::vector<SceneSlot*>& slots);
    bool DoRender(DrawCallback callback, bool explicitReplacement, Shader* shader, const std::string& tag);
    void DoClear();
    void DoClear(bool color, bool depth);
    // The clear of the clear flags, with the skybox when they ask for it.
    void ClearWithSkybox(Shader* shader, const std::string& tag);
    void StandaloneSetup();
    void StandaloneRender(int dontRestore, Shader* shader, const std::string& tag);
    // Neither touches the camera it is called on, which may be gone by the time the state comes back.
    static void StoreRenderState(CameraRenderOldState& state);
    static void RestoreRenderState(CameraRenderOldState& state);
    // False when a face failed or the camera went while drawing.
    bool StandaloneRenderToCubemap(Texture* cubemap, int faceMask);
    void SetCameraShaderProps();

    static void CalcClearFlagsFromBackgroundMode(int mode, bool& color, bool& depth);
    // Old stored clear masks become clear modes.
    void HandleClearFlagsBackwardsCompatibility();

private:
    void MarkProjectionDirty();
    // The target texture's size, else the window's, at the origin.
    Rectf GetParentRect() const;
    bool UnProject(const Vector3f& screen, Vector3f& out) const;

    BitField m_CullingMask;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    PPtr<RenderTexture> m_TargetTexture;
    UInt32 m_ClearFlags;
    float m_Depth;
    float m_NearClip;
    float m_FarClip;
    float m_FieldOfView;
    float m_OrthographicSize;
    float m_Aspect;
    bool m_Orthographic;

    ImageFilters m_ImageFilters;
    RenderTexture* m_CurrentTargetTexture;
    std::vector<SceneSlot*> m_VisibleSlots;
    std::vector<CameraRenderable*> m_RenderLayers;
    std::vector<IntermediateRenderer*> m_IntermediateRenderers;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    float m_LayerCullDistances[32];
    Krelo::Culler* m_Culler;
    RetainedRenderQueue* m_RenderQueue;
    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldToClipMatrix;
    mutable bool m_DirtyWorldToCameraMatrix;
    mutable bool m_DirtyProjectionMatrix;
    mutable bool m_DirtyWorldToClipMatrix;
    bool m_ImplicitWorldToCameraMatrix;
    bool m_ImplicitProjectionMatrix;
    bool m_ImplicitAspect;
    // Set by scripts only; the material layer keeps shaders alive for the run.
    PPtr<Shader> m_ReplacementShader;
    std::string m_ReplacementTag;
};

// The old stored frustum record, read from version-1 cameras.
struct CameraViewport
{
    float nearClip = 0.1f;
    float farClip = 1000.0f;
    float fov = 47.0f;
    float aspect = 1.0f;
    bool isOrtho = false;
    float orthoSize = 100.0f;

    DECLARE_SERIALIZE_NO_PPTR
    static char const* GetTypeString() { return "Viewport"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(nearClip, "nearClip");
        transfer.Transfer(farClip, "farClip");
        transfer.Transfer(fov, "fov");
        transfer.Transfer(aspect, "aspect");
        transfer.Transfer(isOrtho, "is ortho graphic");
        transfer.Transfer(orthoSize, "orthgraphic size");
    }
};
