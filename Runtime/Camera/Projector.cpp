// The projector component: stored form, frustum and texture matrices, and the redraw of its receivers
// for each camera.

#include "Runtime/Camera/Projector.h"

#include "External/glazewerk/Library/FastPropertyName.h"
#include "External/glazewerk/Library/IntShader.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderMaterialHooks.h"
#include "Runtime/Camera/RenderQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/SceneNodes.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Throws a material onto the geometry inside a projector's frustum by drawing that geometry again.
// RenderRenderable resolves the shader, fills a ProjectorCuller on the stack with matrices and
// camera planes, and hands it to the scene's Cull along with the projector's own planes. Cull
// passes receivers back to BoundVisible, which tests them against the camera and draws the passes.
// The property names and version threshold are shared by all projectors, so InitializeClass has to
// run before the first draw.
Glazewerk::FastPropertyName gProjectorMatrix;
Glazewerk::FastPropertyName gProjectorDistance;
Glazewerk::FastPropertyName gProjectorClip;
Glazewerk::FastPropertyName gProjectorCull;
SInt32 gFirstIntermediateVersion = 0;

const int kFarPlane = 5;

// What one projection needs while the culling scene hands it receivers.
struct ProjectorCuller
{
    Krelo::Material* material;
    Shader* shader;
    int subShader;
    int passCount;
    Matrix4x4f projector;
    Matrix4x4f distance;
    Matrix4x4f clip;
    Plane cameraPlanes[6];
    // Far plane distances by layer, already absolute: the camera's relative values plus its far
    // plane distance.
    float cameraLayerDistances[32];
    bool oldContent;

    static void BoundVisible(void* context, RendererNode* node, const Plane*, UInt32, bool isIntermediate);
};

// A null material, or one without a parsed shader, does not count as ignoring projections, so its
// index is still redrawn.
bool IgnoresProjector(Krelo::Material* material)
{
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    Glazewerk::IntShader* parsed = shader != nullptr ? shader->GetGlazewerkShader() : nullptr;
    return parsed != nullptr && parsed->IgnoresProjector();
}

void ProjectorCuller::BoundVisible(void* context, RendererNode* node, const Plane*, UInt32, bool isIntermediate)
{
    ProjectorCuller& culler = *static_cast<ProjectorCuller*>(context);
    BaseRenderer* renderer = node->renderer;
    if (renderer == nullptr)
        return;
    // Content older than one-frame projections leaves them out.
    if (isIntermediate && culler.oldContent)
        return;
    // The camera must see the receiver too, with its layer's cull distance.
    culler.cameraPlanes[kFarPlane].distance = culler.cameraLayerDistances[node->layer & 31];
    // 63 sets six bits, one for each camera plane. The far distance was just replaced for this
    // layer, so nothing remains from the previous receiver.
    UInt32 outMask;
    if (!IntersectAABBFrustum(node->bounds, culler.cameraPlanes, 63, outMask))
        return;

    // The receiver's texture matrices.
    Matrix4x4f objectToWorld;
    renderer->GetObjectToWorldMatrix(objectToWorld);
    // The culler's matrices start at world space, so the object matrix on the right lets them take
    // object-space vertices. They must be on the material before setPass applies it.
    culler.material->SetMatrix(gProjectorMatrix, culler.projector * objectToWorld);
    culler.material->SetMatrix(gProjectorDistance, culler.distance * objectToWorld);
    culler.material->SetMatrix(gProjectorClip, culler.clip * objectToWorld);

    // Its slot (one-frame renderers carry their own) and object matrix.
    GfxDevice& device = GetGfxDevice();
    device.PushMatrix();
    SceneSlot* slot = node->slot;
    if (!isIntermediate)
    {
        if (slot != nullptr)
            Krelo::UpdateSceneSlot(slot);
        else
            slot = Krelo::MakeSceneSlot(node);
        // Holds the slot while the receiver is drawn; ReleaseSceneSlot below gives this reference
        // back, so the two conditions must stay matched.
        ++slot->referenceCount;
    }
    GLSetupMatrix(objectToWorld, slot != nullptr ? slot->transformKind : 0);

    // Every pass over every material index whose shader takes projections.
    const RenderMaterialHooks& hooks = GetRenderMaterialHooks();
    const int materials = renderer->GetMaterialCount();
    for (int pass = 0; pass < culler.passCount; ++pass)
    {
        // A pass that cannot be set is skipped with continue, so the slot release and PopMatrix
        // below still run.
        if (!hooks.setPass(culler.material, culler.shader, culler.subShader, pass))
            continue;
        for (int j = 0; j < materials; ++j)
            if (!IgnoresProjector(renderer->GetMaterial(j)))
                renderer->Render(j);
    }

    if (!isIntermediate && slot != nullptr)
        Krelo::ReleaseSceneSlot(*slot);
    device.PopMatrix();
}
} // namespace

// Reset gives the numeric fields their first values, since the class declares no initialisers for
// them.
Projector::Projector(ObjectCreationMode mode) : Behaviour(mode)
{
    Reset();
}

Projector::~Projector()
{
    // The manager was given a raw pointer to this object, so it is withdrawn before the object
    // goes.
    if (RenderManager* manager = GetRenderManager())
        manager->RemoveCameraRenderable(this);
}

void Projector::InitializeClass()
{
    // Lets data stored under the first spelling load into the field that Transfer names by the
    // second.
    SafeBinaryRead::RegisterAllowNameConversion("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    SafeBinaryRead::RegisterAllowNameConversion("Projector", "m_OrthoGraphicSize", "m_OrthographicSize");
    gProjectorMatrix.SetName("_Projector");
    gProjectorDistance.SetName("_ProjectorDistance");
    gProjectorClip.SetName("_ProjectorClip");
    gProjectorCull.SetName("_ProjectorCull");
    gFirstIntermediateVersion = GetNumericVersion("2.1a1");
}

void Projector::Reset()
{
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 10.0f;
    m_IgnoreLayers = BitField(0);
}

void Projector::AddToManager()
{
    if (RenderManager* manager = GetRenderManager())
    {
        // Removing first keeps a repeated call from registering the projector twice.
        manager->RemoveCameraRenderable(this);
        manager->AddCameraRenderable(this, kRenderQueuePosition);
    }
}

void Projector::RemoveFromManager()
{
    if (RenderManager* manager = GetRenderManager())
        manager->RemoveCameraRenderable(this);
}

Matrix4x4f Projector::CalculateProjectionMatrix() const
{
    Matrix4x4f m;
    if (m_Orthographic)
    {
        // The size is half the height: size 10 with aspect 2 spans -20 to 20 across and -10 to 10
        // up.
        const float s = m_OrthographicSize, a = m_AspectRatio;
        m.SetOrtho(-s * a, s * a, -s, s, m_NearClipPlane, m_FarClipPlane);
    }
    else
        m.SetPerspective(m_FieldOfView, m_AspectRatio, m_NearClipPlane, m_FarClipPlane);
    return m;
}

// The products apply right to left: a world point enters the projector's local space first and is
// then projected or measured. planes may be null when only the texture matrices are wanted.
void Projector::CalculateMatrices(Matrix4x4f& projector, Matrix4x4f& distance, Matrix4x4f& clip, Plane* planes) const
{
    const Matrix4x4f projection = CalculateProjectionMatrix();
    Matrix4x4f flipZ, worldToLocal;
    // Local forward is +z while the projection looks down -z, so z is negated before projecting.
    flipZ.SetScale(Vector3f(1, 1, -1));
    Transform* t = QueryComponent<Transform>();
    // Scale is left out so that a scaled object does not stretch the frustum. Without a transform
    // the projector stands at the world origin, facing +z.
    if (t != nullptr)
        worldToLocal = t->GetWorldToLocalMatrixNoScale();
    else
        worldToLocal.SetIdentity();
    if (planes != nullptr)
        ExtractProjectionPlanes(projection * flipZ * worldToLocal, planes);

    Matrix4x4f bias, halfScale;
    bias.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    halfScale.SetScale(Vector3f(0.5f, 0.5f, 1.0f));
    // Halving x and y before projecting and adding 0.5 after maps -1 to 1 onto 0 to 1. With
    // orthographic size 10 and aspect 1, local x = 10 becomes 5, projects to 0.5 and ends at 1; x
    // = -10 ends at 0. In perspective the shift is multiplied by w, so it is still 0.5 after the
    // divide.
    projector = bias * projection * flipZ * halfScale * worldToLocal;

    // The first texture coordinate is the distance along the forward axis.
    Matrix4x4f zFirst;
    zFirst.SetIdentity();
    zFirst.Get(0, 0) = 0.0f;
    zFirst.Get(0, 2) = 1.0f;
    Matrix4x4f scale;
    scale.SetScale(Vector3f(1, 1, 1) * (1.0f / m_FarClipPlane));
    // Measured from the projector itself, not the near plane: 50 units ahead with a far plane of
    // 100 gives 0.5.
    distance = zFirst * scale * worldToLocal;
    scale.SetScale(Vector3f(1, 1, 1) * (1.0f / (m_FarClipPlane - m_NearClipPlane)));
    Matrix4x4f shift;
    shift.SetTranslate(Vector3f(-m_NearClipPlane, -m_NearClipPlane, -m_NearClipPlane));
    // The shift applies before the scale, giving (z - near) / (far - near). With planes at 0.1 and
    // 100, z = 50.05 gives 49.95 / 99.9 = 0.5.
    clip = zFirst * scale * shift * worldToLocal;
}

void Projector::RenderRenderable(int, Shader* replacementShader, std::string const& replacementTag)
{
    // The material and the shader it draws with after replacement.
    Krelo::Material* material = m_Material;
    const RenderMaterialHooks& hooks = GetRenderMaterialHooks();
    RenderManager* manager = GetRenderManager();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    Krelo::Scene* scene = Krelo::GetScene();
    if (material == nullptr || camera == nullptr || scene == nullptr || hooks.resolveShader == nullptr ||
        hooks.setPass == nullptr)
        return;
    ProjectorCuller culler;
    culler.material = material;
    culler.subShader = 0;
    // The hook may change subShader to the one matching the replacement tag, so the pass calls
    // must use culler.subShader rather than assume 0.
    culler.shader = hooks.resolveShader(material, replacementShader, replacementTag, culler.subShader);
    if (culler.shader == nullptr)
        return;
    // A camera that does not draw the projector's layer gets no projection.
    if ((camera->GetCullingMask() & GetGameObjectLayerMask()) == 0)
        return;

    // The projector's frustum and texture matrices.
    Plane planes[6];
    CalculateMatrices(culler.projector, culler.distance, culler.clip, planes);

    // The camera's frustum with its per-layer distances; the passes and the content's age.
    ExtractProjectionPlanes(camera->GetWorldToClipMatrix(), culler.cameraPlanes);
    camera->GetRelativeCullDistances(culler.cameraLayerDistances);
    // Must come before Cull, because BoundVisible overwrites this plane's distance for the
    // receivers it tests. A relative value of -60 on a distance of 100 gives 40.
    for (float& d : culler.cameraLayerDistances)
        d += culler.cameraPlanes[kFarPlane].distance;
    culler.passCount = hooks.passCount != nullptr ? hooks.passCount(culler.shader, culler.subShader) : 0;
    BuildSettings* build = GetBuildSettings();
    // Without build settings the content counts as old, so one-frame renderers are left out.
    culler.oldContent = build == nullptr || build->numericVersion < gFirstIntermediateVersion;

    // Projections are drawn unlit.
    RenderSettings::ClearLights();

    // Every receiver in the projector's frustum outside the ignored layers.
    float farDistances[32];
    // All 32 layers get the projector's own far distance; the camera's per-layer distances apply
    // only in BoundVisible.
    for (float& d : farDistances)
        d = planes[kFarPlane].distance;
    // The mask is inverted because the field holds the layers to skip: 0 lets every layer through,
    // and 256 drops only layer 8.
    scene->Cull(Vector3f(0, 0, 0), &ProjectorCuller::BoundVisible, &culler, planes, ~m_IgnoreLayers.m_Bits,
                farDistances, &camera->GetIntermediateRenderers(), true);
}

// Version 2 stores the frustum fields singly, where version 1 packed them into one viewport
// record. The old branch exists only for transfers that read.
template <class TransferFunction> void Projector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::ReadsData())
    {
        if (transfer.IsOldVersion(1))
        {
            // The old frustum record; fields it lacks keep their values.
            CameraViewport viewport;
            viewport.nearClip = m_NearClipPlane;
            viewport.farClip = m_FarClipPlane;
            viewport.fov = m_FieldOfView;
            viewport.aspect = m_AspectRatio;
            viewport.isOrtho = m_Orthographic;
            viewport.orthoSize = m_OrthographicSize;
            transfer.Transfer(viewport, "m_Viewport");
            transfer.Transfer(m_Material, "m_Material");
            transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
            m_NearClipPlane = viewport.nearClip;
            m_FarClipPlane = viewport.farClip;
            m_FieldOfView = viewport.fov;
            m_AspectRatio = viewport.aspect;
            m_Orthographic = viewport.isOrtho;
            m_OrthographicSize = viewport.orthoSize;
            // The single fields below belong to version 2, and the record has already filled them.
            return;
        }
    }
    transfer.Transfer(m_NearClipPlane, "m_NearClipPlane", 2048);
    transfer.Transfer(m_FarClipPlane, "m_FarClipPlane", 2048);
    transfer.Transfer(m_FieldOfView, "m_FieldOfView", 2048);
    transfer.Transfer(m_AspectRatio, "m_AspectRatio");
    transfer.Transfer(m_Orthographic, "m_Orthographic");
    // Pads after the bool so that the next float starts aligned; reading and writing both pass
    // here and so stay in step.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    transfer.Transfer(m_Material, "m_Material", 2048);
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
}

IMPLEMENT_CLASS_INIT_ONLY(Projector)
IMPLEMENT_OBJECT_SERIALIZE(Projector)
