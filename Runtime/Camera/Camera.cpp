// Cameras: stored form, matrices, viewport arithmetic, conversions, and culling and drawing a frame.
//
// Sections (each marked "[SECTION] name" below):
//   Helpers and the list of cameras
//   Life cycle
//   Stored form
//   Matrices
//   Viewport rectangles
//   Conversions
//   Other settings
//   Culling and drawing

#include "Runtime/Camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "External/glazewerk/Library/GlobalPropertySheet.h"
#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/CameraRenderable.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderLayer.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Shaders/ClearBuffers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

// [SECTION] Helpers and the list of cameras

namespace
{
// The far edges are clamped before the origin is subtracted, so cutting one side doesn't move the
// other. For x = -0.25 and width = 0.5 the result is x = 0 and width = 0.25. A rectangle wholly
// past the edge keeps its origin and gets size 0: x = 1.5 and width = 0.5 gives 1 - 1.5, raised to
// 0.
Rectf ClampToUnit(const Rectf& r)
{
    Rectf out;
    out.x = r.x < 0.0f ? 0.0f : r.x;
    out.y = r.y < 0.0f ? 0.0f : r.y;
    out.width = std::min(r.x + r.width, 1.0f) - out.x;
    out.height = std::min(r.y + r.height, 1.0f) - out.y;
    if (out.width < 0.0f)
        out.width = 0.0f;
    if (out.height < 0.0f)
        out.height = 0.0f;
    return out;
}

// The intersection of the two rectangles, in the units of the parent. Where they don't overlap the
// size is 0 instead of negative, so callers can test or divide by it without meeting a negative
// length.
Rectf ClampToParent(const Rectf& r, const Rectf& parent)
{
    Rectf out;
    out.x = std::max(r.x, parent.x);
    out.y = std::max(r.y, parent.y);
    out.width = std::min(r.x + r.width, parent.x + parent.width) - out.x;
    out.height = std::min(r.y + r.height, parent.y + parent.height) - out.y;
    if (out.width < 0.0f)
        out.width = 0.0f;
    if (out.height < 0.0f)
        out.height = 0.0f;
    return out;
}

// The camera and its game object by instance ID: a script may destroy either at once in one of the
// camera's messages.
class SurvivalCheck
{
public:
    // The IDs have to be read before the first message goes out, because afterwards the camera may
    // no longer be there to ask. A camera without a game object stores 0, which Survived takes as
    // nothing to check.
    explicit SurvivalCheck(Camera& camera)
        : m_Camera(camera.GetInstanceID()),
          m_GameObject(camera.GetGameObjectPtr() != nullptr ? camera.GetGameObjectPtr()->GetInstanceID() : 0)
    {
    }
    // Looks the IDs up and never touches the camera itself, so it can be called after the camera
    // has been destroyed.
    bool Survived() const
    {
        return Object::IDToPointer(m_Camera) != nullptr &&
               (m_GameObject == 0 || Object::IDToPointer(m_GameObject) != nullptr);
    }

private:
    SInt32 m_Camera;
    SInt32 m_GameObject;
};

// Every camera, so that the end of the frame reaches the one-frame renderers of those that did not
// render (disabled, inactive, degenerate or off-screen). Never freed: cameras may outlive static data.
std::vector<Camera*>& AllCameras()
{
    static std::vector<Camera*>* cameras = new std::vector<Camera*>();
    return *cameras;
}

// Handles of the global shader properties. InitializeClass gives them their names, which has to
// happen before SetCameraShaderProps writes through them.
Glazewerk::FastPropertyName gWorldToCamera, gCameraToWorld, gReflection, gTime, gSinTime, gCosTime, gPiTime,
    gProjectionParams, gZBufferParams;
} // namespace

// [SECTION] Life cycle

Camera::Camera(ObjectCreationMode mode)
    : Behaviour(mode), m_Velocity(0, 0, 0), m_LastPosition(0, 0, 0), m_Culler(new Krelo::Culler()),
      m_RenderQueue(CreateRetainedQueue()), m_ImplicitWorldToCameraMatrix(true), m_ImplicitProjectionMatrix(true),
      m_ImplicitAspect(true)
{
    m_CurrentTargetTexture = nullptr;
    m_VisibleSlots.reserve(200);
    for (float& d : m_LayerCullDistances)
        d = 0.0f;
    m_WorldToCameraMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldToClipMatrix.SetIdentity();
    Reset();
    AllCameras().push_back(this);
}

Camera::~Camera()
{
    // A current camera destroyed outside the manager's lists (rendered on demand) leaves none dangling.
    if (RenderManager* manager = GetRenderManager())
        if (manager->GetCurrentCameraPtr() == this)
            manager->RemoveCamera(this);
    // Leaving the list here keeps ClearAllIntermediateRenderers from walking into a destroyed
    // camera. The one-frame renderers still queued belong to the camera and are deleted with it,
    // as are the culler and the retained queue.
    std::vector<Camera*>& cameras = AllCameras();
    cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
    for (IntermediateRenderer* r : m_IntermediateRenderers)
        delete r;
    delete m_Culler;
    DeleteRetainedQueue(m_RenderQueue);
}

void Camera::ClearAllIntermediateRenderers()
{
    for (Camera* camera : AllCameras())
        ClearIntermediateRendererList(camera->m_IntermediateRenderers, 0);
}

// Sets the stored settings to their defaults, except the target texture, which stays. An explicit
// view or projection matrix also stays in force, since the dirty flags rebuild a matrix only while
// it is implicit.
void Camera::Reset()
{
    m_NormalizedViewPortRect = Rectf(0, 0, 1, 1);
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_Orthographic = false;
    m_OrthographicSize = 100.0f;
    m_FieldOfView = 60.0f;
    m_Depth = 0.0f;
    m_Aspect = 1.0f;
    m_ClearFlags = kSkybox;
    m_CullingMask = BitField(0xFFFFFFFFu);
    m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
    // A camera reset while registered (added to an active game object) keeps following its pixel rect.
    if (IsAddedToManager())
        WindowSizeHasChanged();
}

void Camera::InitializeClass()
{
    REGISTER_MESSAGE(Camera, kTransformChanged, TransformChanged, int);
    // Transfer asks for the field as "orthographic"; this lets data that names it "is ortho
    // graphic" match as well.
    SafeBinaryRead::RegisterAllowNameConversion("Camera", "is ortho graphic", "orthographic");
    gWorldToCamera.SetName("_WorldToCamera");
    gCameraToWorld.SetName("_CameraToWorld");
    gReflection.SetName("_Reflection");
    gTime.SetName("_Time");
    gSinTime.SetName("_SinTime");
    gCosTime.SetName("_CosTime");
    gPiTime.SetName("_PiTime");
    gProjectionParams.SetName("_ProjectionParams");
    gZBufferParams.SetName("_ZBufferParams");
}

// The change mask is ignored, so any move, turn or scaling marks the view as stale. Nothing is
// computed here; the next matrix query does the work, and several changes in a row cost one
// rebuild. The projection doesn't depend on the transform and is left alone.
void Camera::TransformChanged(int)
{
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

// For changes to the stored lens settings. Unlike SetAspect or SetProjectionMatrix, whose values
// are not part of Transfer, it also calls SetDirty.
void Camera::MarkProjectionDirty()
{
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
    SetDirty();
}

// [SECTION] Stored form

template <class TransferFunction> void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::ReadsData())
    {
        // Version 1 keeps the lens settings in one nested m_Viewport record. They are read into a
        // temporary and copied out, and the early return keeps the version 2 fields from being
        // read from the same data. There is no target texture in this form, so m_TargetTexture
        // keeps its value.
        if (transfer.IsOldVersion(1))
        {
            CameraViewport viewport;
            transfer.Transfer(m_ClearFlags, "m_ClearFlags");
            transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
            transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
            transfer.Transfer(viewport, "m_Viewport");
            transfer.Transfer(m_Depth, "m_Depth");
            transfer.Transfer(m_CullingMask, "m_CullingMask");
            m_FarClip = viewport.farClip;
            m_NearClip = viewport.nearClip;
            m_FieldOfView = viewport.fov;
            m_OrthographicSize = viewport.orthoSize;
            m_Orthographic = viewport.isOrtho;
            return;
        }
    }
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", 2048);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", 2048);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", 2048);
    transfer.Transfer(m_Orthographic, "orthographic");
    // The flag before this is a single byte; aligning puts the float after it back on a boundary.
    // Reading and writing share this function, so moving the call or reordering the fields changes
    // the stored layout.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
}

void Camera::HandleClearFlagsBackwardsCompatibility()
{
    // The values 1 to 4 are current modes and pass through unchanged. Anything else is translated
    // below, and because the result lies in that range again, a second call does nothing.
    if (m_ClearFlags >= 1 && m_ClearFlags <= 4)
        return;
    Skybox* skybox = QueryComponent<Skybox>();
    RenderSettings* settings = GetRenderSettings();
    // The skybox test comes before the numeric ones, so a perspective camera with a working skybox
    // gets kSkybox whatever number was stored. For the others 256 becomes depth only, 16384 and
    // 16640 (16384 + 256) become solid colour, 0 becomes no clear, and an unknown number falls
    // back to kSkybox.
    if (skybox != nullptr && skybox->GetEnabled() && settings != nullptr && settings->GetSkyboxMaterial() != nullptr &&
        !m_Orthographic)
        m_ClearFlags = kSkybox;
    else if (m_ClearFlags == 256)
        m_ClearFlags = kDepthOnly;
    else if (m_ClearFlags == 16384 || m_ClearFlags == 16640)
        m_ClearFlags = kSolidColor;
    else if (m_ClearFlags == 0)
        m_ClearFlags = kDontClear;
    else
        m_ClearFlags = kSkybox;
}

void Camera::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
    // Loading may have changed the depth or the target texture, so a registered camera is taken
    // out and added again, just as SetDepth and SetTargetTexture do. A camera that isn't
    // registered must not be added here.
    if ((mode & 1) == 0 && IsAddedToManager())
    {
        if (RenderManager* manager = GetRenderManager())
        {
            manager->RemoveCamera(this);
            manager->AddCamera(this);
        }
    }
    m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
    // Has to follow the load, because an implicit aspect is derived from the loaded viewport
    // rectangle and target texture.
    WindowSizeHasChanged();
    HandleClearFlagsBackwardsCompatibility();
}

void Camera::AddToManager()
{
    if (RenderManager* manager = GetRenderManager())
        manager->AddCamera(this);
    WindowSizeHasChanged();
    // Starting from the present position makes the first velocity the movement since activation.
    // Otherwise RenderCamera would measure a jump from wherever the camera last rendered, or from
    // the origin.
    if (Transform* t = QueryComponent<Transform>())
        m_LastPosition = t->GetPosition();
    m_Velocity = Vector3f(0, 0, 0);
}

void Camera::RemoveFromManager()
{
    m_Culler->Flush();
    if (RenderManager* manager = GetRenderManager())
        manager->RemoveCamera(this);
}

// [SECTION] Matrices

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    // Rebuilt on demand and cached. An explicit matrix skips this block however often the
    // transform moves, until ResetWorldToCameraMatrix is called.
    if (m_ImplicitWorldToCameraMatrix && m_DirtyWorldToCameraMatrix)
    {
        Matrix4x4f flip;
        // The transform looks along its positive z axis, while view space looks along negative z.
        // A point 5 units in front of the camera has local z = 5 and gets view z = -5. The
        // unscaled matrix is used so that scaling the game object doesn't scale the picture.
        flip.SetScale(Vector3f(1, 1, -1));
        Transform* t = QueryComponent<Transform>();
        Matrix4x4f worldToLocal;
        if (t != nullptr)
            worldToLocal = t->GetWorldToLocalMatrixNoScale();
        else
            worldToLocal.SetIdentity();
        m_WorldToCameraMatrix = flip * worldToLocal;
        m_DirtyWorldToCameraMatrix = false;
    }
    return m_WorldToCameraMatrix;
}

// Inverts the view matrix on each call, so an explicit matrix is honoured too. The result isn't
// cached; keep it in a local when converting many points.
Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f out;
    InvertMatrix4x4_Full(GetWorldToCameraMatrix().GetPtr(), out.GetPtr());
    return out;
}

void Camera::GetImplicitProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const
{
    // The orthographic size is half the height of the view, and the aspect widens it sideways:
    // size 100 with aspect 1.5 spans -150 to 150 in x and -100 to 100 in y. The planes are
    // parameters, so a caller can get this projection with a different depth range.
    if (m_Orthographic)
        out.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize,
                     m_OrthographicSize, nearPlane, farPlane);
    else
        out.SetPerspective(m_FieldOfView, m_Aspect, nearPlane, farPlane);
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_ImplicitProjectionMatrix && m_DirtyProjectionMatrix)
    {
        GetImplicitProjectionMatrix(m_NearClip, m_FarClip, m_ProjectionMatrix);
        m_DirtyProjectionMatrix = false;
    }
    return m_ProjectionMatrix;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    // The combined flag alone isn't relied on: a stale implicit input forces a rebuild too. The
    // two getters called inside refresh those inputs and clear their flags, so one call brings all
    // three matrices up to date.
    if (m_DirtyWorldToClipMatrix || (m_ImplicitProjectionMatrix && m_DirtyProjectionMatrix) ||
        (m_ImplicitWorldToCameraMatrix && m_DirtyWorldToCameraMatrix))
    {
        m_WorldToClipMatrix = GetProjectionMatrix() * GetWorldToCameraMatrix();
        m_DirtyWorldToClipMatrix = false;
    }
    return m_WorldToClipMatrix;
}

// Replaces the view derived from the transform until ResetWorldToCameraMatrix. Culling follows as
// well, because DoCull takes its frustum from the world-to-clip matrix marked stale here.
void Camera::SetWorldToCameraMatrix(const Matrix4x4f& m)
{
    m_WorldToCameraMatrix = m;
    m_ImplicitWorldToCameraMatrix = false;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCameraMatrix = true;
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& m)
{
    m_ProjectionMatrix = m;
    m_ImplicitProjectionMatrix = false;
    m_DirtyWorldToClipMatrix = true;
}

// Setting the dirty flag is essential: the cached matrix still holds the explicit one, and without
// the flag GetProjectionMatrix would go on returning it as if it were implicit.
void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjectionMatrix = true;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

// Fixes the aspect. From here on WindowSizeHasChanged leaves it alone, until ResetAspect makes it
// follow the pixel rectangle again.
void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    m_ImplicitAspect = false;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::ResetAspect()
{
    const Rectf r = GetScreenViewportRect();
    // A 960 by 640 pixel rectangle gives 1.5. A rectangle of height 0, as with a collapsed
    // viewport, gives 1 instead of dividing by zero.
    m_Aspect = r.height != 0.0f ? r.width / r.height : 1.0f;
    m_ImplicitAspect = true;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

// Called wherever the pixel rectangle may have changed. An aspect set by hand survives it.
void Camera::WindowSizeHasChanged()
{
    if (m_ImplicitAspect)
        ResetAspect();
}

Rectf Camera::GetParentViewSize() const
{
    RenderManager* manager = GetRenderManager();
    // Without a render manager a 128 by 128 area stands in, so that viewport arithmetic still has
    // a nonzero size to work with.
    return manager != nullptr ? manager->GetWindowRect() : Rectf(0, 0, 128, 128);
}

// [SECTION] Viewport rectangles

void Camera::SetNormalizedViewportRect(const Rectf& r)
{
    // Clamped first, because the aspect computed at the end reads the stored rectangle back
    // through GetScreenViewportRect.
    m_NormalizedViewPortRect = ClampToUnit(r);
    SetDirty();
    WindowSizeHasChanged();
}

Rectf Camera::GetParentRect() const
{
    RenderTexture* target = m_TargetTexture;
    // A target texture takes the place of the window, so the same normalized rectangle covers a
    // different number of pixels once a target is set. Only the window's size is used; its origin
    // is dropped and the parent starts at 0, 0.
    if (target != nullptr)
        return Rectf(0, 0, float(target->GetDataWidth()), float(target->GetDataHeight()));
    const Rectf window = GetParentViewSize();
    return Rectf(0, 0, window.width, window.height);
}

Rectf Camera::GetScreenViewportRect() const
{
    const Rectf parent = GetParentRect();
    const Rectf& n = m_NormalizedViewPortRect;
    // In a 960 by 640 parent the normalized rectangle (0.5, 0, 0.5, 1) becomes (480, 0, 480, 640).
    // The clamp on return matters because loading and CopyFrom store the rectangle without
    // ClampToUnit: a width of 1 at x = 0.5 would reach to 1440 and is cut back to 480 pixels.
    const Rectf r(parent.x + parent.width * n.x, parent.y + parent.height * n.y, parent.width * n.width,
                  parent.height * n.height);
    return ClampToParent(r, parent);
}

void Camera::SetScreenViewportRect(const Rectf& r)
{
    const Rectf parent = GetParentRect();
    // A parent without area has no normalized equivalent, so the old rectangle stays and the
    // divisions below are avoided. Otherwise this undoes the arithmetic of GetScreenViewportRect,
    // and parts outside the parent are cut by SetNormalizedViewportRect.
    if (parent.width == 0.0f || parent.height == 0.0f)
        return;
    SetNormalizedViewportRect(Rectf((r.x - parent.x) / parent.width, (r.y - parent.y) / parent.height,
                                    r.width / parent.width, r.height / parent.height));
}

Rectf Camera::GetRenderRectangle() const
{
    // A temporary texture of the image filters is drawn whole; the target texture by the pixel rect.
    RenderTexture* current = m_CurrentTargetTexture;
    if (current != nullptr && current != static_cast<RenderTexture*>(m_TargetTexture))
        return Rectf(0, 0, float(current->GetDataWidth()), float(current->GetDataHeight()));
    return GetScreenViewportRect();
}

void Camera::SetGLViewport(const Rectf& r)
{
    int viewport[4];
    RectfToViewport(r, viewport);
    GfxDevice& device = GetGfxDevice();
    FlipScreenRectIfNeeded(device, viewport);
    device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// [SECTION] Conversions

Vector3f Camera::ViewportToScreenPoint(const Vector3f& v) const
{
    int viewport[4];
    RectfToViewport(GetScreenViewportRect(), viewport);
    // With the viewport at (480, 0), sized 480 by 640, the point (0.5, 0.5) lands on pixel (720,
    // 320). The z value passes through unchanged, so a depth given with the point is kept.
    return Vector3f(viewport[0] + v.x * viewport[2], viewport[1] + v.y * viewport[3], v.z);
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& s) const
{
    int viewport[4];
    RectfToViewport(GetScreenViewportRect(), viewport);
    // A side of zero pixels divides by 1, which keeps the result finite.
    const float w = viewport[2] != 0 ? float(viewport[2]) : 1.0f;
    const float h = viewport[3] != 0 ? float(viewport[3]) : 1.0f;
    return Vector3f((s.x - viewport[0]) / w, (s.y - viewport[1]) / h, s.z);
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& p, bool* ok) const
{
    int viewport[4];
    RectfToViewport(GetScreenViewportRect(), viewport);
    Vector3f out;
    // Success is reported through ok alone. A caller that passes no pointer, as
    // WorldToViewportPoint does, cannot tell a failed projection from a good one by the returned
    // point.
    const bool success = CameraProject(p, GetCameraToWorldMatrix(), GetWorldToClipMatrix(), viewport, out);
    if (ok != nullptr)
        *ok = success;
    return out;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& p) const
{
    return ScreenToViewportPoint(WorldToScreenPoint(p));
}

// The z of the screen point is a depth: the callers here pass the near plane, a step beyond it, or
// the far plane. Each call inverts two matrices, and the result says whether out is usable.
bool Camera::UnProject(const Vector3f& s, Vector3f& out) const
{
    int viewport[4];
    RectfToViewport(GetScreenViewportRect(), viewport);
    Matrix4x4f clipToWorld;
    InvertMatrix4x4_Full(GetWorldToClipMatrix().GetPtr(), clipToWorld.GetPtr());
    return CameraUnProject(s, GetCameraToWorldMatrix(), clipToWorld, viewport, out);
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& s) const
{
    Vector3f out;
    UnProject(s, out);
    return out;
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& v) const
{
    return ScreenToWorldPoint(ViewportToScreenPoint(v));
}

Ray Camera::ScreenPointToRay(const Vector2f& s) const
{
    Vector3f a, b;
    // Two points under the same pixel, one on the near plane and one a unit deeper, give the
    // direction. This serves both projections: perspective rays spread out, while orthographic
    // ones start at different points and run parallel. If either point fails, or both coincide,
    // the ray starts at the camera's position and runs along world z.
    if (UnProject(Vector3f(s.x, s.y, m_NearClip), a) && UnProject(Vector3f(s.x, s.y, m_NearClip + 1.0f), b))
    {
        Vector3f d = b - a;
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (len > 0.0f)
            return Ray(a, d / len);
    }
    Transform* t = QueryComponent<Transform>();
    return Ray(t != nullptr ? t->GetPosition() : Vector3f(0, 0, 0), Vector3f(0, 0, 1));
}

Ray Camera::ViewportPointToRay(const Vector2f& v) const
{
    const Vector3f s = ViewportToScreenPoint(Vector3f(v.x, v.y, 0));
    return ScreenPointToRay(Vector2f(s.x, s.y));
}

// Measures the far plane along one horizontal edge of the view by unprojecting its two corners.
// With a 90 degree field of view, aspect 1 and a far plane at 1000 the result is about 2000.
float Camera::CalculateFarPlaneWorldSpaceLength() const
{
    const Rectf r = GetScreenViewportRect();
    const Vector3f a = ScreenToWorldPoint(Vector3f(r.x, r.y, m_FarClip));
    const Vector3f b = ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_FarClip));
    const Vector3f d = b - a;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// [SECTION] Other settings

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    SetDirty();
    // An inactive or disabled camera must not be put into the manager's list by a change of depth;
    // it takes its place with the new value when it is added. For a listed camera, removing and
    // adding makes the manager take in the new depth.
    if (IsActive() && GetEnabled())
        if (RenderManager* manager = GetRenderManager())
        {
            manager->RemoveCamera(this);
            manager->AddCamera(this);
        }
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    // Setting the same texture again returns early, which spares the removal and re-adding below
    // and leaves the camera unmarked.
    if (PPtr<RenderTexture>(texture) == m_TargetTexture)
        return;
    m_TargetTexture = texture;
    SetDirty();
    if (IsAddedToManager())
        if (RenderManager* manager = GetRenderManager())
        {
            manager->RemoveCamera(this);
            manager->AddCamera(this);
        }
}

// The array must hold 32 values, one per layer. A distance of 0 means the layer has none of its
// own.
void Camera::SetLayerCullDistances(const float* distances)
{
    for (int i = 0; i < 32; ++i)
        m_LayerCullDistances[i] = distances[i];
}

void Camera::GetRelativeCullDistances(float* out) const
{
    // The culler is given each distance as an offset from the far plane: 50 with a far plane at
    // 1000 becomes -950. Zero stays zero, and a distance equal to the far plane gives the same
    // zero.
    for (int i = 0; i < 32; ++i)
        out[i] = m_LayerCullDistances[i] != 0.0f ? m_LayerCullDistances[i] - m_FarClip : 0.0f;
}

// The shader and tag belong together and are used when RenderCamera is called without a shader of
// its own. A shader passed to that call wins and brings its own tag.
void Camera::SetReplacementShader(Shader* shader, const std::string& tag)
{
    m_ReplacementShader = shader;
    m_ReplacementTag = tag;
}

Shader* Camera::GetReplacementShader() const
{
    return m_ReplacementShader;
}

Krelo::Material* Camera::GetSkyboxMaterial() const
{
    Skybox* skybox = QueryComponent<Skybox>();
    // An enabled Skybox component without a material doesn't block the scene's skybox; the search
    // goes on to the render settings. Null means neither has one, and ClearWithSkybox then clears
    // to the background colour.
    if (skybox != nullptr && skybox->GetEnabled())
        if (Krelo::Material* material = skybox->GetMaterial())
            return material;
    RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

void Camera::CopyFrom(const Camera& other)
{
    Transform* mine = QueryComponent<Transform>();
    Transform* theirs = other.QueryComponent<Transform>();
    if (mine != nullptr && theirs != nullptr)
    {
        // The pose goes first because each of these calls announces a transform change, which
        // marks this camera's matrices stale. The flags copied further down then have the last
        // word.
        mine->SetLocalScale(theirs->GetLocalScale());
        mine->SetPosition(theirs->GetPosition());
        mine->SetRotation(theirs->GetRotation());
    }
    if (GetGameObjectPtr() != nullptr && other.GetGameObjectPtr() != nullptr)
        GetGameObjectPtr()->SetLayer(other.GetGameObjectPtr()->GetLayer());
    m_ClearFlags = other.m_ClearFlags;
    m_BackGroundColor = other.m_BackGroundColor;
    m_NormalizedViewPortRect = other.m_NormalizedViewPortRect;
    m_CullingMask = other.m_CullingMask;
    m_Depth = other.m_Depth;
    m_Velocity = other.m_Velocity;
    m_LastPosition = other.m_LastPosition;
    m_OrthographicSize = other.m_OrthographicSize;
    m_FieldOfView = other.m_FieldOfView;
    m_NearClip = other.m_NearClip;
    m_FarClip = other.m_FarClip;
    m_Aspect = other.m_Aspect;
    // The cached matrices, their dirty flags and the implicit flags must be copied as one set. A
    // cleared flag is meaningful only next to the matrix it was cleared for.
    m_WorldToCameraMatrix = other.m_WorldToCameraMatrix;
    m_ProjectionMatrix = other.m_ProjectionMatrix;
    m_WorldToClipMatrix = other.m_WorldToClipMatrix;
    m_DirtyWorldToCameraMatrix = other.m_DirtyWorldToCameraMatrix;
    m_DirtyProjectionMatrix = other.m_DirtyProjectionMatrix;
    m_DirtyWorldToClipMatrix = other.m_DirtyWorldToClipMatrix;
    m_ImplicitWorldToCameraMatrix = other.m_ImplicitWorldToCameraMatrix;
    m_ImplicitProjectionMatrix = other.m_ImplicitProjectionMatrix;
    m_ImplicitAspect = other.m_ImplicitAspect;
    m_Orthographic = other.m_Orthographic;
    m_TargetTexture = other.m_TargetTexture;
    m_CurrentTargetTexture = other.m_CurrentTargetTexture;
    m_ReplacementShader = other.m_ReplacementShader;
    m_ReplacementTag = other.m_ReplacementTag;
    SetDirty();
}

void Camera::RemoveRenderable(CameraRenderable* layer)
{
    for (auto it = m_RenderLayers.begin(); it != m_RenderLayers.end(); ++it)
        if (*it == layer)
        {
            // Erasing invalidates the iterator, so the loop ends here, with the first match
            // removed. The layer itself isn't deleted, and one that isn't in the list is ignored.
            m_RenderLayers.erase(it);
            return;
        }
}

// [SECTION] Culling and drawing

bool Camera::IsDegenerate() const
{
    // The comparisons of the planes are written negated so that a NaN also counts as degenerate.
    // An orthographic camera may have its near plane at or behind its own position; a perspective
    // one needs it in front, as its projection divides by that distance.
    return m_NormalizedViewPortRect.width <= 0.00001f || m_NormalizedViewPortRect.height <= 0.00001f ||
           !(m_FarClip > m_NearClip) || (!m_Orthographic && !(m_NearClip > 0.0f));
}

// False means that the camera or its game object was destroyed, and the caller must not touch the
// camera again. A camera that sees nothing still returns true. With force an inactive or disabled
// camera is culled as well, which on-demand rendering relies on.
bool Camera::DoCull(bool force, const Vector3f& position, bool useVisibility)
{
    // Degenerate cameras see nothing.
    if (IsDegenerate())
        return true;
    const SurvivalCheck alive(*this);
    Krelo::Culler::SetLocked(true);
    // Renderables and scripts prepare for the cull.
    if (RenderManager* manager = GetRenderManager())
        for (const auto& entry : manager->GetRenderables())
            entry.second->PreCull();
    MessageData none;
    SendMessageAny(kPreCull, none);
    if (!alive.Survived())
    {
        // The lock is shared by all cullers and has to be released on this path too. No member may
        // be read here, since the camera can already be gone.
        Krelo::Culler::SetLocked(false);
        return false;
    }
    // Emptied before the test, so a camera that became inactive during the messages draws nothing,
    // rather than the slots of its last cull.
    m_VisibleSlots.clear();
    // The scene's renderers in the frustum become the visible slots; their will-render messages may
    // destroy the camera too.
    if ((IsActive() && GetEnabled()) || force)
    {
        float distances[32];
        GetRelativeCullDistances(distances);
        m_Culler->Cull(position, GetWorldToClipMatrix(), m_CullingMask.m_Bits, distances, &m_IntermediateRenderers,
                       &m_VisibleSlots, useVisibility);
    }
    Krelo::Culler::SetLocked(false);
    return alive.Survived();
}

// Draws what DoCull left in the visible slots, so a cull has to come first. False has the same
// meaning as there: the camera is gone and must not be used.
bool Camera::RenderCamera(int flags, Shader* replacementShader, const std::string& tag)
{
    if (IsDegenerate())
        return true;
    // Without an explicit replacement the camera's own shader draws with the camera's own tag.
    const bool explicitReplacement = replacementShader != nullptr;
    const std::string& replacementTag = explicitReplacement ? tag : m_ReplacementTag;
    if (!explicitReplacement)
        replacementShader = m_ReplacementShader;
    Krelo::Culler::SetLocked(true);
    // Velocity from the last render.
    Transform* t = QueryComponent<Transform>();
    const Vector3f position = t != nullptr ? t->GetPosition() : Vector3f(0, 0, 0);
    TimeManager* time = GetTimeManager();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // Moving 0.5 units in 0.02 seconds gives a velocity of 25. With time standing still the factor
    // is 1, so the velocity becomes the plain displacement instead of a division by zero.
    const float inv = delta > 0.00001f ? 1.0f / delta : 1.0f;
    m_Velocity = (position - m_LastPosition) * inv;
    m_LastPosition = position;
    // This camera is current; target, viewport, matrices and properties.
    if (RenderManager* manager = GetRenderManager())
        manager->SetCurrentCamera(this);
    // An explicit replacement render leaves the image filters unprepared, and accordingly they
    // aren't run at the end either.
    DoSetup(explicitReplacement ? flags : (flags | kRenderFlagPrepareImageFilters));
    // Layers before the scene, last registered first.
    for (auto it = m_RenderLayers.rbegin(); it != m_RenderLayers.rend(); ++it)
        (*it)->PreRender(replacementShader, replacementTag);
    // The scene; a camera destroyed by its messages ends its render there.
    if (!DoRender(nullptr, explicitReplacement, replacementShader, replacementTag))
    {
        // Returning straight away skips the layers, the filters and the clean-up of one-frame
        // renderers below, all of which would read members of a destroyed camera. Its destructor
        // deletes those renderers.
        Krelo::Culler::SetLocked(false);
        return false;
    }
    // Layers after the scene, first registered first, then the image filters into the target.
    const bool drawLayers = (flags & kRenderFlagDrawLayersWhenDisabled) != 0 || GetEnabled();
    if (drawLayers)
    {
        for (CameraRenderable* layer : m_RenderLayers)
            layer->PostRender(replacementShader, replacementTag);
        if (!explicitReplacement)
            m_ImageFilters.DoRender(m_TargetTexture);
    }
    // The filters' textures go back; the target texture is the current target again.
    m_ImageFilters.Cleanup();
    // From here GetRenderRectangle goes by the pixel rectangle again instead of by the whole of a
    // temporary texture.
    m_CurrentTargetTexture = m_TargetTexture;
    // The GUI layer last.
    if (drawLayers)
    {
        Behaviour* gui = static_cast<Behaviour*>(GetGameObjectPtr() != nullptr
                                                     ? GetGameObjectPtr()->QueryComponentImplementation(ClassID(GUILayer))
                                                     : nullptr);
        // Found by class ID and drawn after the filters, so the filters don't affect the GUI. The
        // camera's own replacement shader isn't handed on: without an explicit one the GUI gets
        // null.
        if (gui != nullptr && gui->GetEnabled())
            if (CameraRenderable* renderable = dynamic_cast<CameraRenderable*>(gui))
                renderable->PostRender(explicitReplacement ? replacementShader : nullptr, tag);
    }
    Krelo::Culler::SetLocked(false);
    // One-frame renderers of this camera end with its render.
    for (IntermediateRenderer* r : m_IntermediateRenderers)
        delete r;
    // The list has to be emptied along with the deletions, because the next DoCull hands it to the
    // culler again.
    m_IntermediateRenderers.clear();
    return true;
}

void Camera::DoSetup(int flags)
{
    GfxDevice& device = GetGfxDevice();
    RenderManager* manager = GetRenderManager();
    // The image filters' textures, and the one the camera draws into.
    RenderTexture* target = m_TargetTexture;
    // Preparation comes first, as the filters then decide which texture the scene is drawn into:
    // one of their own or the target itself.
    if ((flags & kRenderFlagPrepareImageFilters) != 0)
        m_ImageFilters.Prepare(target);
    m_CurrentTargetTexture = m_ImageFilters.CalcSourceTexture(0, target);
    int viewport[4];
    // The manager keeps the camera's pixel rectangle, unflipped, even when the scene goes into a
    // temporary texture. What the device gets below can differ from it.
    RectfToViewport(GetScreenViewportRect(), viewport);
    if (manager != nullptr)
        for (int i = 0; i < 4; ++i)
            manager->GetCurrentViewport()[i] = viewport[i];
    // That target active, with its viewport.
    if ((flags & kRenderFlagSetRenderTarget) != 0)
    {
        // Without the flag the active target and viewport are left to the caller: the cube map
        // render sets them itself, and RestoreRenderState puts back saved ones.
        if (m_CurrentTargetTexture != nullptr)
        {
            // A cube texture keeps the face that is already active, because the camera has no face
            // of its own to name; other textures pass -1.
            RenderTexture::SetActive(m_CurrentTargetTexture, m_CurrentTargetTexture->GetIsCubemap()
                                                                 ? RenderTexture::GetActiveFace()
                                                                 : -1);
            RectfToViewport(GetRenderRectangle(), viewport);
        }
        else
            RenderTexture::SetActive(nullptr);
        FlipScreenRectIfNeeded(device, viewport);
        device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    // Set after the target, together with the shader properties, so that everything drawn from
    // here on sees this camera. RestoreRenderState calls this function for the earlier camera for
    // the same reason.
    device.SetProjectionMatrix(GetProjectionMatrix().GetPtr(), true);
    device.SetMatrix(GetWorldToCameraMatrix().GetPtr());
    SetCameraShaderProps();
}

void Camera::SetCameraShaderProps()
{
    Glazewerk::GlobalPropertySheet* sheet = Glazewerk::GetGlobalProperties(Glazewerk::kGlobalSheetShared);
    if (sheet == nullptr)
        return;
    Transform* t = QueryComponent<Transform>();
    Matrix4x4f worldToCamera, cameraToWorld;
    if (t != nullptr)
    {
        worldToCamera = t->GetWorldToLocalMatrixNoScale();
        cameraToWorld = t->GetLocalToWorldMatrixNoScale();
    }
    else
    {
        worldToCamera.SetIdentity();
        cameraToWorld.SetIdentity();
    }
    // With the translation removed these matrices turn directions only; positions put through them
    // stay relative to the camera. They come from the transform, not from the camera's view
    // matrix.
    worldToCamera.SetPosition(Vector3f(0, 0, 0));
    cameraToWorld.SetPosition(Vector3f(0, 0, 0));
    Matrix4x4f flipY;
    flipY.SetScale(Vector3f(1, -1, 1));
    // Multiplying on the right flips the input's y axis: the vector (0, 1, 0) comes out as the
    // camera's downward direction in the world. The same matrix serves as _CameraToWorld and
    // _Reflection.
    cameraToWorld = cameraToWorld * flipY;
    sheet->SetMatrix(gWorldToCamera, worldToCamera);
    sheet->SetMatrix(gCameraToWorld, cameraToWorld);
    sheet->SetMatrix(gReflection, cameraToWorld);
    TimeManager* time = GetTimeManager();
    const float t0 = time != nullptr ? float(time->GetCurTime()) : 0.0f;
    // At 40 seconds the vector is (2, 40, 80, 120).
    sheet->SetVector(gTime, t0 / 20.0f, t0, t0 * 2.0f, t0 * 3.0f);
    sheet->SetVector(gSinTime, std::sin(t0 / 8.0f), std::sin(t0 / 4.0f), std::sin(t0 / 2.0f), std::sin(t0));
    sheet->SetVector(gCosTime, std::cos(t0 / 8.0f), std::cos(t0 / 4.0f), std::cos(t0 / 2.0f), std::cos(t0));
    const float pi = 3.1415927f;
    // Wrapped at pi, so the values stay small however long the program runs. At 2 seconds they are
    // about 2, 0.858, 2.858 and 1.717.
    sheet->SetVector(gPiTime, std::fmod(t0, pi), std::fmod(2.0f * t0, pi), std::fmod(3.0f * t0, pi),
                     std::fmod(4.0f * t0, pi));
    const double n = m_NearClip, f = m_FarClip;
    sheet->SetVector(gProjectionParams, GetGfxDevice().GetInvertProjectionMatrix() ? -1.0f : 1.0f, float(n), float(f),
                     float(1.0 / f));
    const float r = m_FarClip / m_NearClip;
    // Lets a shader turn a depth buffer value d into a fraction of the far distance as 1 / (x * d
    // + y). With planes at 0.3 and 1000, r is about 3333.3: d = 0 gives 0.0003, which is near /
    // far, and d = 1 gives 1. The last two components are the first two divided by the far
    // distance, for a result in world units.
    sheet->SetVector(gZBufferParams, float(1.0 - r), r, float((1.0 - r) / f), float(r / f));
}

// Skybox and don't-clear modes yield false for both, so DoClear returns without touching the
// device. ClearWithSkybox handles the skybox mode before calling this.
void Camera::CalcClearFlagsFromBackgroundMode(int mode, bool& color, bool& depth)
{
    color = mode == kSolidColor;
    depth = mode == kSolidColor || mode == kDepthOnly;
}

// An explicit replacement render sends no pre-render or post-render messages, so scripts don't see
// it as the camera's regular render. A callback takes the place of the retained queue's drawing
// and gets the same visible slots.
bool Camera::DoRender(DrawCallback callback, bool explicitReplacement, Shader* shader, const std::string& tag)
{
    const SurvivalCheck alive(*this);
    MessageData none;
    if (!explicitReplacement)
    {
        SendMessageAny(kPreRender, none);
        if (!alive.Survived())
            return false;
    }
    // Comes after the pre-render message, so a background colour or clear mode set by a script
    // there applies to this very render.
    ClearWithSkybox(shader, tag);
    // The scene.
    if (callback != nullptr)
        callback(*m_RenderQueue, m_VisibleSlots);
    else
        RenderRetained(*m_RenderQueue, m_VisibleSlots, shader, tag);
    GetGfxDevice().SetAppBackfaceMode(false);
    if (!explicitReplacement)
        SendMessageAny(kPostRender, none);
    return alive.Survived();
}

void Camera::DoClear(bool color, bool depth)
{
    if (!color && !depth)
        return;
    GfxDevice& device = GetGfxDevice();
    int rect[4];
    RectfToViewport(GetRenderRectangle(), rect);
    FlipScreenRectIfNeeded(device, rect);
    // A clear isn't limited by the viewport, only by the scissor rectangle. Without it a camera
    // covering half the window would wipe what another had drawn in the other half.
    device.SetScissor(true);
    device.SetScissorRect(rect[0], rect[1], rect[2], rect[3]);
    Glazewerk::ClearBuffers(color, depth, m_BackGroundColor, 1.0f);
    device.SetScissor(false);
}

void Camera::ClearWithSkybox(Shader* shader, const std::string& tag)
{
    // Skybox mode without a skybox material clears to the background colour.
    int mode = int(m_ClearFlags);
    Krelo::Material* skybox = GetSkyboxMaterial();
    if (mode == kSkybox && skybox == nullptr)
        mode = kSolidColor;
    if (mode != kSkybox)
    {
        bool color, depth;
        CalcClearFlagsFromBackgroundMode(mode, color, depth);
        DoClear(color, depth);
        return;
    }
    // A device that clears before the skybox draws it without depth writes; otherwise the skybox
    // takes the place of the clear.
    if (gGraphicsCaps.needsClearBeforeRender || gGraphicsCaps.clearColorUnderSkybox)
    {
        // Depth is cleared in either case, since the skybox drawn next writes none; colour is
        // cleared only when the device asks for it under a skybox.
        DoClear(gGraphicsCaps.clearColorUnderSkybox, true);
        Skybox::RenderSkybox(skybox, false, shader, tag);
    }
    else
        Skybox::RenderSkybox(skybox, true, shader, tag);
}

void Camera::DoClear()
{
    ClearWithSkybox(nullptr, std::string());
}

// Prepares the device for drawing by hand with this camera. Nothing is saved, so the camera stays
// current and its target active afterwards, and image filters aren't prepared.
void Camera::StandaloneSetup()
{
    if (RenderManager* manager = GetRenderManager())
        manager->SetCurrentCamera(this);
    DoSetup(kRenderFlagDrawLayersWhenDisabled | kRenderFlagSetRenderTarget);
}

void Camera::StandaloneRender(int dontRestore, Shader* shader, const std::string& tag)
{
    // Renderers changed this frame join the scene.
    Renderer::UpdateAllRenderers();
    // The render under way is kept and put back.
    CameraRenderOldState state;
    // Saved before this camera becomes current, because the state includes the current camera and
    // the active texture. A nonzero dontRestore skips both halves and leaves this camera's state
    // in place.
    if (dontRestore == 0)
        StoreRenderState(state);
    if (RenderManager* manager = GetRenderManager())
        manager->SetCurrentCamera(this);
    WindowSizeHasChanged();
    // Cull and draw now, unless the cull's messages destroyed the camera.
    Transform* t = QueryComponent<Transform>();
    // The cull is forced, so disabled and inactive cameras can be rendered on demand. The flags
    // draw the layers of a disabled camera too.
    if (DoCull(true, t != nullptr ? t->GetPosition() : Vector3f(0, 0, 0), true))
        RenderCamera(kRenderFlagDrawLayersWhenDisabled | kRenderFlagSetRenderTarget, shader, tag);
    if (dontRestore == 0)
        RestoreRenderState(state);
}

void Camera::StoreRenderState(CameraRenderOldState& state)
{
    Krelo::Material* material = nullptr;
    Shader* shader = nullptr;
    Krelo::Material::GetCurrentState(material, shader, state.subShaderIndex, state.passIndex);
    state.material = material;
    state.shader = shader;
    GfxDevice& device = GetGfxDevice();
    device.GetViewport(state.viewport);
    RenderManager* manager = GetRenderManager();
    state.camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    state.activeTexture = RenderTexture::GetActive();
    // Pushes the matrices on the device, so each call needs exactly one RestoreRenderState, on
    // every way out.
    device.PushMVPMatrices();
}

void Camera::RestoreRenderState(CameraRenderOldState& state)
{
    // The order matters: setting up the earlier camera overwrites the shader properties and device
    // matrices, so the material pass, target, viewport and pushed matrices are restored after it.
    // This function must work from the state alone, since it is also called when this camera has
    // been destroyed.
    Camera* camera = state.camera;
    if (RenderManager* manager = GetRenderManager())
        manager->SetCurrentCamera(camera);
    if (camera != nullptr)
        camera->DoSetup(kRenderFlagPrepareImageFilters);
    Krelo::Material* material = state.material;
    Shader* shader = state.shader;
    if (material != nullptr && shader != nullptr)
        material->SetPassWithShader(state.passIndex, shader, state.subShaderIndex);
    RenderTexture::SetActive(state.activeTexture);
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(state.viewport[0], state.viewport[1], state.viewport[2], state.viewport[3]);
    device.PopMVPMatrices();
}

namespace
{
// The axes of each cube face's view, in face order +X, -X, +Y, -Y, +Z, -Z.
const Vector3f kCubeFaceBasis[6][3] = {
    {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)},
    {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},
    {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},
};
} // namespace

bool Camera::StandaloneRenderToCubemap(Texture* cubemap, int faceMask)
{
    if (cubemap == nullptr)
    {
        ErrorString("Cubemap is null");
        return false;
    }
    if (cubemap->IsDerivedFrom(ClassID(RenderTexture)))
    {
        if (!static_cast<RenderTexture*>(cubemap)->GetIsCubemap())
        {
            ErrorString("Render texture must be a cubemap");
            return false;
        }
        // Cube render textures cannot be made on this device.
        return false;
    }
    if (cubemap->IsDerivedFrom(ClassID(Texture2D)))
    {
        const TextureFormat format = static_cast<Texture2D*>(cubemap)->GetTextureFormat();
        if (format != kTexFormatARGB32 && format != kTexFormatRGB24)
        {
            ErrorString("Unsupported cubemap format - needs to be ARGB32 or RGB24");
            return false;
        }
    }
    // Only a cube map has six faces to draw into; the device must draw into textures.
    if (!cubemap->IsDerivedFrom(ClassID(Cubemap)) || !RenderTexture::IsEnabled())
        return false;
    Cubemap& cube = *static_cast<Cubemap*>(cubemap);
    // One temporary texture, the size of a face, is reused for all six. Each exit from here on has
    // to release it.
    RenderTexture* face = RenderBufferManager::GetTempBuffer(cube.GetDataWidth(), cube.GetDataHeight(), kDepthFormat16,
                                                             kRTFormatARGB32, false, true);
    if (face == nullptr)
    {
        ErrorString("Error while rendering to cubemap - failed to get temporary render texture");
        return false;
    }
    // Renderers changed this frame join the scene.
    Renderer::UpdateAllRenderers();
    // The render under way is kept; this camera is current and draws into the face texture.
    CameraRenderOldState state;
    StoreRenderState(state);
    if (RenderManager* manager = GetRenderManager())
        manager->SetCurrentCamera(this);
    const PPtr<RenderTexture> oldTarget = m_TargetTexture;
    // Read before SetProjectionMatrix and SetWorldToCameraMatrix run, as both clear these flags.
    // They decide at the end whether the old matrix is put back or derived anew.
    const bool implicitView = m_ImplicitWorldToCameraMatrix, implicitProjection = m_ImplicitProjectionMatrix;
    const Matrix4x4f oldView = m_WorldToCameraMatrix, oldProjection = m_ProjectionMatrix;
    m_TargetTexture = face;
    // A square 90 degree view per face.
    Matrix4x4f projection;
    // Ninety degrees at aspect 1 covers 45 degrees to each side of an axis, so the six views meet
    // at their edges without gaps or overlap.
    projection.SetPerspective(90.0f, 1.0f, m_NearClip, m_FarClip);
    SetProjectionMatrix(projection);
    Transform* t = QueryComponent<Transform>();
    const Vector3f position = t != nullptr ? t->GetPosition() : Vector3f(0, 0, 0);
    Matrix4x4f translation;
    translation.SetTranslate(-position);
    GfxDevice& device = GetGfxDevice();
    // The face views mirror the image: back faces flip while drawing.
    device.SetUserBackfaceMode(true);
    // Kept by ID because scripts run during the render and may destroy the cube map; the reference
    // must not be used until the ID is looked up again.
    const SInt32 cubeID = cube.GetInstanceID();
    bool allFacesRead = true;
    for (int i = 0; i < 6; ++i)
    {
        // Bit i selects face i: a mask of 5 draws faces 0 and 2, which are +X and +Y.
        if ((faceMask & (1 << i)) == 0)
            continue;
        // The face's view, culled and drawn into the texture, read back into the face's image.
        Matrix4x4f basis;
        basis.SetOrthoNormalBasisInverse(kCubeFaceBasis[i][0], kCubeFaceBasis[i][1], kCubeFaceBasis[i][2]);
        // Moves the world to the camera's position, then turns it to the face. The camera's own
        // rotation plays no part, so the faces stay aligned with the world axes.
        SetWorldToCameraMatrix(basis * translation);
        // Target and viewport are set by hand because RenderCamera is called below without
        // kRenderFlagSetRenderTarget.
        RenderTexture::SetActive(face);
        m_CurrentTargetTexture = face;
        SetGLViewport(GetRenderRectangle());
        // A script that destroys the camera in its messages ends the render; the state still comes back.
        if (!DoCull(true, position, true) || !RenderCamera(kRenderFlagDrawLayersWhenDisabled, nullptr, std::string()))
        {
            // The camera is gone, so its matrices and target are not put back; only the shared
            // render state, the device mode and the temporary texture are.
            RestoreRenderState(state);
            device.SetUserBackfaceMode(false);
            RenderBufferManager::ReleaseTempBuffer(face);
            return false;
        }
        // Rendering runs scripts and filters that may leave another texture active, so the face is
        // made active again before its pixels are read.
        RenderTexture::SetActive(face);
        if (Object::IDToPointer(cubeID) == nullptr)
        {
            allFacesRead = false;
            break;
        }
        // A face that can't be read doesn't stop the others; it turns the final result to false.
        if (!cube.ReadPixels(i, 0, 0, face->GetDataWidth(), face->GetDataHeight(), 0, 0,
                             device.GetInvertProjectionMatrix(), false))
            allFacesRead = false;
    }
    // The camera's own matrices and target, the render state and the device come back.
    if (implicitView)
        ResetWorldToCameraMatrix();
    else
        SetWorldToCameraMatrix(oldView);
    if (implicitProjection)
        ResetProjectionMatrix();
    else
        SetProjectionMatrix(oldProjection);
    // The camera's own target and matrices come back before the render state. If this camera was
    // also the current one, RestoreRenderState sets the device up from these members and would
    // otherwise use the face's.
    m_TargetTexture = oldTarget;
    m_CurrentTargetTexture = oldTarget;
    RestoreRenderState(state);
    device.SetUserBackfaceMode(false);
    RenderBufferManager::ReleaseTempBuffer(face);
    // Done once after all faces, not per face. It also runs when some faces failed or were left
    // out by the mask, so those that were read still take effect.
    if (Object::IDToPointer(cubeID) != nullptr)
        cube.UpdateImageData();
    // Faces outside the mask don't count as failures, so an empty mask returns true.
    return allFacesRead;
}

IMPLEMENT_CLASS_HAS_INIT(Camera)
IMPLEMENT_OBJECT_SERIALIZE(Camera)
