// The skybox component and skybox drawing.

#include "Runtime/Camera/Skybox.h"

#include <cmath>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderMaterialHooks.h"
#include "Runtime/Filters/Mesh/DrawUtil.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/VBO.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

// Draws a cube around the current camera with a skybox material, reaching shaders and passes
// through the render material hooks. RenderSkybox resolves the shader, decides whether the
// camera's projection can be kept, places the cube, and then draws either one face per pass or the
// whole cube in each pass. This table feeds both routes, and its order matters: face n is vertices
// 4n to 4n+3 and is drawn with pass n. The render manager must already have a current camera, and
// the matrices pushed for the cube are popped at the end.
const SkyboxVertex kSkyboxVB[24] = {
    {-1, 1, 1, 0, 1},   {1, 1, 1, 1, 1},   {1, -1, 1, 1, 0},   {-1, -1, 1, 0, 0},
    {1, 1, -1, 0, 1},   {-1, 1, -1, 1, 1}, {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0},
    {1, 1, 1, 0, 1},    {1, 1, -1, 1, 1},  {1, -1, -1, 1, 0},  {1, -1, 1, 0, 0},
    {-1, 1, -1, 0, 1},  {-1, 1, 1, 1, 1},  {-1, -1, 1, 1, 0},  {-1, -1, -1, 0, 0},
    {-1, 1, -1, 0, 1},  {1, 1, -1, 1, 1},  {1, 1, 1, 1, 0},    {-1, 1, 1, 0, 0},
    {-1, -1, 1, 0, 1},  {1, -1, 1, 1, 1},  {1, -1, -1, 1, 0},  {-1, -1, -1, 0, 0},
};

namespace
{
// Position and first texture coordinate.
const unsigned kSkyboxChannels = 1u | 8u;
} // namespace

void Skybox::RenderSkybox(Object* material, bool depthWrite, Shader* replacementShader, std::string const& tag)
{
    const RenderMaterialHooks& hooks = GetRenderMaterialHooks();
    RenderManager* manager = GetRenderManager();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    // These two hooks are required, while the pass count and depth hooks are optional. This return
    // and the one below come before any matrix is pushed, so the stack stays balanced.
    if (material == nullptr || camera == nullptr || hooks.resolveShader == nullptr || hooks.setPass == nullptr)
        return;
    int subShader = 0;
    Shader* shader = hooks.resolveShader(material, replacementShader, tag, subShader);
    if (shader == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();

    // Projection: a far plane square to the view axis keeps the camera's projection.
    bool pushedProjection = false;
    if (!camera->GetOrthographic())
    {
        Matrix4x4f inverse;
        InvertMatrix4x4_Full(camera->GetProjectionMatrix().GetPtr(), inverse.GetPtr());
        const Vector3f corners[4] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
        float z[4];
        float mean = 0.0f;
        // Takes the far plane's corners back through the inverse projection and averages their
        // depths. Depths of -90, -90, -110 and -110 average -100, so the first is off by 10 and
        // the plane is tilted.
        for (int i = 0; i < 4; ++i)
        {
            Vector3f v;
            inverse.PerspectiveMultiplyPoint3(corners[i], v);
            z[i] = v.z;
            mean += v.z * 0.25f;
        }
        // Written as a negated less-than so that a NaN depth also selects the implicit projection.
        if (!(std::fabs(z[0] - mean) < 0.000001f))
        {
            device.PushMVPMatrices();
            pushedProjection = true;
            Matrix4x4f implicit;
            camera->GetImplicitProjectionMatrix(camera->GetNear(), camera->GetFar(), implicit);
            device.SetProjectionMatrix(implicit.GetPtr(), true);
        }
    }
    // Exactly one kind of push is made, and pushedProjection selects the matching pop at the end.
    if (!pushedProjection)
        device.PushMatrix();

    // The cube centred on the camera, just inside its far plane.
    Matrix4x4f placement;
    Transform* t = camera->QueryComponent<Transform>();
    // The cube's corners lie at √3 times its scale: a far distance of 1000 gives a scale of 576
    // and corners about 997.7 away, still short of the far plane.
    placement.SetScale(Vector3f(1, 1, 1) * CalcScale(camera->GetFar()));
    // Only the position follows the camera, not its rotation, so the sky stays fixed to the world
    // axes as the camera turns.
    placement.SetPosition(t != nullptr ? t->GetPosition() : Vector3f(0, 0, 0));
    device.MultMatrix(placement.GetPtr());
    // As for an object's first pass: the application blend factors replace what is behind (a following
    // pass of the last object drawn left them adding), depth writes as asked.
    device.SetAppBlendModes(kBlendOne, kBlendZero);
    device.SetAppDepthWriteMode(depthWrite);

    // Without a pass count hook nothing is drawn, but the matrices are still popped.
    const int passes = hooks.passCount != nullptr ? hooks.passCount(shader, subShader) : 0;
    if (passes == 6)
    {
        // One face per pass, the depth test changed for the face and put back afterwards.
        DynamicVBO& vbo = device.GetDynamicVBO();
        for (int face = 0; face < 6; ++face)
        {
            int compare = 0;
            bool write = false;
            if (hooks.getPassDepth != nullptr)
                hooks.getPassDepth(shader, subShader, face, compare, write);
            // When depth is to be written the face passes everywhere; otherwise it shows only
            // where nothing nearer has been drawn. The change must precede setPass for the pass to
            // be set with it.
            if (hooks.setPassDepth != nullptr)
                hooks.setPassDepth(shader, subShader, face, depthWrite ? kFuncAlways : kFuncLEqual, depthWrite);
            void* vertices = nullptr;
            void* indices = nullptr;
            if (vbo.GetChunk(kSkyboxChannels, 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices))
            {
                std::memcpy(vertices, &kSkyboxVB[face * 4], 4 * sizeof(SkyboxVertex));
                vbo.ReleaseChunk(4, 0);
                // The channels are read after the pass is set because they belong to the current
                // pass. If setPass fails, the filled chunk is left undrawn.
                if (hooks.setPass(material, shader, subShader, face))
                    vbo.DrawChunk(DrawUtil::GetCurrentChannels());
            }
            if (hooks.setPassDepth != nullptr)
                hooks.setPassDepth(shader, subShader, face, compare, write);
        }
    }
    else
    {
        // A cube-map skybox goes through immediate mode.
        for (int pass = 0; pass < passes; ++pass)
            if (hooks.setPass(material, shader, subShader, pass))
            {
                device.ImmediateBegin(2);
                for (const SkyboxVertex& v : kSkyboxVB)
                {
                    // The corner's position doubles as the direction looked up in the cube map, so
                    // the table's u and v are not used here.
                    device.ImmediateTexCoordAll(v.x, v.y, v.z);
                    device.ImmediateVertex(v.x, v.y, v.z);
                }
                device.ImmediateEnd();
            }
    }

    if (pushedProjection)
        device.PopMVPMatrices();
    else
        device.PopMatrix();
}

template <class TransferFunction> void Skybox::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox");
}

IMPLEMENT_CLASS(Skybox)
IMPLEMENT_OBJECT_SERIALIZE(Skybox)
