// Mesh drawing with the current pass.

#include "Runtime/Filters/Mesh/DrawUtil.h"

#include "External/glazewerk/Library/Pass.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderQueue.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/VBO.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/TransformType.h"

namespace
{
// Channels given by a caller that draws without a pass; a copy, so what gave them can go first.
Glazewerk::ChannelAssigns gGivenChannels;
bool gHasGivenChannels = false;

const Glazewerk::ChannelAssigns& PositionOnly()
{
    static Glazewerk::ChannelAssigns channels = [] {
        Glazewerk::ChannelAssigns c;
        c.Bind(kShaderChannelVertex, kVertexCompVertex);
        return c;
    }();
    return channels;
}

void DrawMeshWithKind(Mesh& mesh, const Matrix4x4f& matrix, int kind, int subMesh)
{
    GfxDevice& device = GetGfxDevice();
    device.PushMatrix();
    // The view of the camera being drawn, then the model.
    RenderManager* manager = GetRenderManager();
    if (Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr)
        device.SetMatrix(camera->GetWorldToCameraMatrix().GetPtr());
    GLSetupMatrix(matrix, kind);
    if (subMesh == -1)
    {
        for (unsigned i = 0; i < mesh.GetSubMeshCount(); ++i)
            DrawUtil::DrawMeshRaw(mesh, i);
    }
    else
        DrawUtil::DrawMeshRaw(mesh, unsigned(subMesh));
    device.PopMatrix();
}
} // namespace

namespace DrawUtil
{
void SetCurrentChannels(const Glazewerk::ChannelAssigns* channels)
{
    gHasGivenChannels = channels != nullptr;
    gGivenChannels = channels != nullptr ? *channels : Glazewerk::ChannelAssigns();
}

const Glazewerk::ChannelAssigns& GetCurrentChannels()
{
    if (gHasGivenChannels)
        return gGivenChannels;
    // The pass applied last, whoever applied it (the queue, a script, a projector); a destroyed pass
    // is no longer current.
    if (const Glazewerk::Pass* pass = Glazewerk::GetCurrentPass())
        return pass->GetChannels();
    return PositionOnly();
}

void DrawVBOMeshRaw(VBO& vbo, Mesh& mesh, unsigned subMesh, unsigned unavailable)
{
    const unsigned count = mesh.GetSubMeshCount();
    if (count == 0)
        return;
    if (subMesh >= count)
        subMesh = count - 1;
    const SubMesh& sub = mesh.GetSubMesh(subMesh);
    // Inputs fed by a missing channel stay unbound (only bound components have a channel).
    const Glazewerk::ChannelAssigns& channels = GetCurrentChannels();
    unsigned excluded = 0;
    for (UInt32 bound = unavailable != 0 ? channels.GetTargetMap() : 0; bound != 0; bound &= bound - 1)
    {
        const int c = __builtin_ctz(bound);
        const int source = channels.GetChannel(c);
        if (source >= 0 && source < kShaderChannelCount && (unavailable & (1u << source)) != 0)
            excluded |= 1u << c;
    }
    vbo.Draw(channels, mesh.GetDrawFirstByte(sub), sub.indexCount, sub.isTriStrip, sub.triangleCount,
             unsigned(mesh.GetVertexCount()), int(excluded));
}

void DrawMeshRaw(Mesh& mesh, unsigned subMesh)
{
    unsigned unavailable = 0;
    VBO* vbo = mesh.GetSharedVBO(GetCurrentChannels().GetSourceMap(), &unavailable);
    if (vbo != nullptr)
        DrawVBOMeshRaw(*vbo, mesh, subMesh, unavailable);
}

void DrawMesh(Mesh& mesh, const Matrix4x4f& matrix, int subMesh)
{
    // Any scale the matrix holds: normals renormalised.
    DrawMeshWithKind(mesh, matrix, kUniformScaleTransform | kNonUniformScaleTransform, subMesh);
}

void DrawMesh(Mesh& mesh, const Vector3f& position, const Quaternionf& rotation, int subMesh)
{
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    DrawMeshWithKind(mesh, matrix, kNoScaleTransform, subMesh);
}
} // namespace DrawUtil
