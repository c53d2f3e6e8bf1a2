// Mesh drawing with the current pass.

#include "Runtime/Filters/Mesh/DrawUtil.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/opengles/VBO.h"

namespace
{
const Glazewerk::ChannelAssigns* gCurrentChannels = nullptr;

const Glazewerk::ChannelAssigns& PositionOnly()
{
    static Glazewerk::ChannelAssigns channels = [] {
        Glazewerk::ChannelAssigns c;
        c.Bind(kShaderChannelVertex, kVertexCompVertex);
        return c;
    }();
    return channels;
}
} // namespace

namespace DrawUtil
{
void SetCurrentChannels(const Glazewerk::ChannelAssigns* channels)
{
    gCurrentChannels = channels;
}

const Glazewerk::ChannelAssigns& GetCurrentChannels()
{
    return gCurrentChannels != nullptr ? *gCurrentChannels : PositionOnly();
}

void DrawVBOMeshRaw(VBO& vbo, Mesh& mesh, unsigned subMesh, unsigned unavailable)
{
    const unsigned count = mesh.GetSubMeshCount();
    if (count == 0)
        return;
    if (subMesh >= count)
        subMesh = count - 1;
    const SubMesh& sub = mesh.GetSubMesh(subMesh);
    // Inputs fed by a missing channel stay unbound.
    const Glazewerk::ChannelAssigns& channels = GetCurrentChannels();
    unsigned excluded = 0;
    for (int c = 0; c < kVertexCompCount; ++c)
    {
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
} // namespace DrawUtil
