// Vertex buffers: the mesh copy and its block's room, the per-frame chunks, the quad indices, vertex input
// and the deferred frees.

#include "tests/GfxDevice/GfxTestSupport.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/opengles/DynamicGLESVBO.h"
#include "Runtime/GfxDevice/opengles/GLESVBO.h"

namespace
{
struct MeshArrays
{
    float positions[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    float normals[4][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    float tangents[4][4] = {};
    UInt16 indices[6] = {0, 1, 2, 0, 2, 3};

    VertexBufferData Data(bool withTangents)
    {
        VertexBufferData d;
        d.channel[kShaderChannelVertex] = positions;
        d.channel[kShaderChannelNormal] = normals;
        if (withTangents)
            d.channel[kShaderChannelTangent] = tangents;
        d.vertexCount = 4;
        d.indices = indices;
        d.indexCount = 6;
        return d;
    }
};

Glazewerk::ChannelAssigns PositionsAndNormals()
{
    Glazewerk::ChannelAssigns c;
    c.Bind(kShaderChannelVertex, kVertexCompVertex);
    c.Bind(kShaderChannelNormal, kVertexCompNormal);
    return c;
}
// Takes and releases a strip chunk of each vertex count (of the channels in mask), then ends the frame:
// how many of the chunks came in blocks not in seen (which gains them).
int FreshBlocksOfFrame(GfxDevice& device, unsigned mask, std::vector<unsigned> const& vertexCounts,
                       std::vector<void*>& seen)
{
    DynamicVBO& dyn = device.GetDynamicVBO();
    int fresh = 0;
    for (unsigned vertices : vertexCounts)
    {
        void* block = nullptr;
        EXPECT_TRUE(dyn.GetChunk(mask, vertices, 0, DynamicVBO::kDrawTriangleStrip, &block, nullptr));
        dyn.ReleaseChunk(0, 0);
        if (std::find(seen.begin(), seen.end(), block) == seen.end())
        {
            seen.push_back(block);
            ++fresh;
        }
    }
    device.PresentFrame();
    return fresh;
}
} // namespace

TEST_F(GfxDeviceTest, MeshCopyDropsTangentsAndReusesItsBlock)
{
    MeshArrays mesh;
    GLESVBO with, without;
    with.UpdateVertexData(mesh.Data(true));
    without.UpdateVertexData(mesh.Data(false));
    EXPECT_EQ(with.GetBufferSize(), 4u * 24);
    EXPECT_EQ(without.GetBufferSize(), with.GetBufferSize());
    EXPECT_EQ(with.GetData().channel[kShaderChannelTangent], nullptr);
    // Interleaved: position then normal, stride 24.
    const float* block = static_cast<const float*>(with.GetBuffer());
    EXPECT_EQ(with.GetData().channelStrides[kShaderChannelNormal], 24);
    EXPECT_FLOAT_EQ(block[6 + 0], 1.0f);  // vertex 1 position x
    EXPECT_FLOAT_EQ(block[6 + 5], 1.0f);  // vertex 1 normal z
    const void* first = with.GetBuffer();
    mesh.positions[1][0] = 0.5f;
    with.UpdateVertexData(mesh.Data(true));
    EXPECT_EQ(with.GetBuffer(), first);
    EXPECT_FLOAT_EQ(block[6], 0.5f);
    // Fewer vertices, then as many again (a text mesh's changing text): the block stays; none draws none
    struct
    {
        unsigned vertices;
        unsigned size;
        bool channels;
    } const sizes[] = {{3, 3 * 24, true}, {0, 0, false}, {4, 4 * 24, true}};
    for (auto const& c : sizes)
    {
        VertexBufferData data = mesh.Data(true);
        data.vertexCount = c.vertices;
        with.UpdateVertexData(data);
        EXPECT_EQ(with.GetBuffer(), first) << c.vertices;
        EXPECT_EQ(with.GetBufferSize(), c.size) << c.vertices;
        EXPECT_EQ(with.GetData().channel[kShaderChannelVertex] != nullptr, c.channels) << c.vertices;
    }
    EXPECT_FLOAT_EQ(block[6], 0.5f);
}

// A block made for fewer vertices than the mesh has room for (a text mesh's first, short text) holds the
// room: the mesh growing into it (a longer text) keeps the block; past the room a new block is made.
TEST_F(GfxDeviceTest, AVertexBlockHasTheMeshsRoomAndIsKeptWhileTheMeshGrowsIntoIt)
{
    MeshArrays mesh;
    std::vector<float> positions(3 * 16, 0.25f);
    GLESVBO vbo;
    VertexBufferData data = mesh.Data(false);
    data.channel[kShaderChannelVertex] = positions.data();
    data.channel[kShaderChannelNormal] = nullptr;
    data.vertexCount = 2;
    data.roomVertexCount = 8;
    vbo.UpdateVertexData(data);
    const void* first = vbo.GetBuffer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(vbo.GetBufferSize(), 2u * 12);
    for (unsigned vertices : {8u, 5u})
    {
        data.vertexCount = vertices;
        vbo.UpdateVertexData(data);
        EXPECT_EQ(vbo.GetBuffer(), first) << vertices;
        EXPECT_EQ(vbo.GetBufferSize(), vertices * 12) << vertices;
        EXPECT_FLOAT_EQ(static_cast<const float*>(vbo.GetBuffer())[3 * vertices - 1], 0.25f) << vertices;
    }
    data.vertexCount = 16;
    vbo.UpdateVertexData(data);
    EXPECT_EQ(vbo.GetBufferSize(), 16u * 12);
    EXPECT_FLOAT_EQ(static_cast<const float*>(vbo.GetBuffer())[3 * 16 - 1], 0.25f);
}

TEST_F(GfxDeviceTest, MeshDrawNeedsIndicesInRange)
{
    MeshArrays mesh;
    std::unique_ptr<VBO> vbo(m_Device->CreateVBO());
    vbo->UpdateVertexData(mesh.Data(false));
    Glazewerk::ChannelAssigns channels = PositionsAndNormals();
    // No index data yet: nothing drawn, nothing counted.
    EXPECT_EQ(CountCalls([&] { vbo->Draw(channels, 0, 6, 0, 2, 4, 0); }), 0u);
    EXPECT_EQ(m_Device->GetStats().drawCalls, 0);
    vbo->UpdateIndexData(mesh.Data(false));
    // Past the mesh's indices: refused.
    CountCalls([&] { vbo->Draw(channels, 6, 6, 0, 2, 4, 0); });
    EXPECT_EQ(Calls(kGL_DrawElements), 0u);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Index range of the draw lies outside the mesh's index data.");
    // Two draws of 100 and 50 triangles as the statistics see them.
    vbo->Draw(channels, 0, 6, 0, 100, 4, 0);
    vbo->Draw(channels, 6, 3, 0, 50, 4, 0);
    EXPECT_EQ(m_Device->GetStats().drawCalls, 2);
    EXPECT_EQ(m_Device->GetStats().triangles, 150);
    EXPECT_EQ(m_Device->GetStats().vertices, 8);
    EXPECT_GT(m_Device->GetStats().drawTime, 0u);
    m_Device->GetStats().ResetFrame();
    EXPECT_EQ(m_Device->GetStats().drawCalls, 0);
    EXPECT_EQ(m_Device->GetStats().drawTime, 0u);
    m_Device->DeleteVBO(vbo.release());
    m_Device->DeleteVBO(nullptr);
}

TEST_F(GfxDeviceTest, VertexInputBindsOnlyPresentChannels)
{
    MeshArrays mesh;
    GLESVBO vbo;
    vbo.UpdateVertexData(mesh.Data(false));
    vbo.UpdateIndexData(mesh.Data(false));
    // The shader also binds colour and a generic attribute, which this mesh and device lack.
    Glazewerk::ChannelAssigns channels = PositionsAndNormals();
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompAttrib0);
    StdoutCapture out;
    vbo.Draw(channels, 0, 6, 0, 2, 4, 0);
    EXPECT_EQ(out.Finish(), "Unsupported vertex component\n");
    EXPECT_TRUE(g_GL->IsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(g_GL->IsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(g_GL->IsEnabled(GL_COLOR_ARRAY));
    // Excluded components are left unbound.
    vbo.Draw(PositionsAndNormals(), 0, 6, 0, 2, 4, 1 << kVertexCompNormal);
    EXPECT_FALSE(g_GL->IsEnabled(GL_NORMAL_ARRAY));
}

TEST_F(GfxDeviceTest, SphereMapFeedsNormalsAsUnitZeroCoordinates)
{
    MeshArrays mesh;
    GLESVBO vbo;
    vbo.UpdateVertexData(mesh.Data(false));
    vbo.UpdateIndexData(mesh.Data(false));
    m_Device->SetTexture(0, 0, kTexDim2D, false);
    m_Device->SetTextureTransform(0, kTexDim2D, kTexGenSphereMap, true, nullptr);
    EXPECT_TRUE(m_Device->IsNormalRequiredForTexGen(0));
    EXPECT_FALSE(m_Device->IsPositionRequiredForTexGen(0));
    vbo.Draw(PositionsAndNormals(), 0, 6, 0, 2, 4, 0);
    g_GL->ClientActiveTexture(GL_TEXTURE0);
    EXPECT_TRUE(g_GL->IsEnabled(GL_TEXTURE_COORD_ARRAY));
    void* pointer = nullptr;
    g_GL->GetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, vbo.GetData().channel[kShaderChannelNormal]);
    GLint size = 0;
    g_GL->GetIntegerv(GL_TEXTURE_COORD_ARRAY_SIZE, &size);
    EXPECT_EQ(size, 3);
    // The sphere matrix: x and y halved and offset by one half.
    GLfloat m[16];
    g_GL->ActiveTexture(GL_TEXTURE0);
    g_GL->GetFloatv(GL_TEXTURE_MATRIX, m);
    EXPECT_FLOAT_EQ(m[0], 0.5f);
    EXPECT_FLOAT_EQ(m[12], 0.5f);
    EXPECT_FLOAT_EQ(m[10], 0.0f);
}

TEST_F(GfxDeviceTest, AUnitWithoutTextureGetsNoGeneratedCoordinates)
{
    MeshArrays mesh;
    GLESVBO vbo;
    vbo.UpdateVertexData(mesh.Data(false));
    vbo.UpdateIndexData(mesh.Data(false));
    const Glazewerk::ChannelAssigns channels = PositionsAndNormals();
    auto unitArray = [](int unit) {
        g_GL->ClientActiveTexture(GL_TEXTURE0 + unit);
        const bool on = g_GL->IsEnabled(GL_TEXTURE_COORD_ARRAY);
        g_GL->ClientActiveTexture(GL_TEXTURE0 + GetGfxDevice().GetVertexInputState().clientActiveTexture);
        return on;
    };
    // Unit 1 generates eye-space coordinates from the positions, unit 0 sphere-maps the normals.
    m_Device->SetTexture(1, 0, kTexDim2D, false);
    m_Device->SetTextureTransform(1, kTexDim2D, kTexGenEyeLinear, true, nullptr);
    m_Device->SetTexture(0, 0, kTexDim2D, false);
    m_Device->SetTextureTransform(0, kTexDim2D, kTexGenSphereMap, true, nullptr);
    vbo.Draw(channels, 0, 6, 0, 2, 4, 0);
    EXPECT_TRUE(unitArray(0));
    EXPECT_TRUE(unitArray(1));
    // Both lose their textures but keep their modes (a later pass may bind a texture again): a unit
    // without a texture ignores its coordinates, so the next draw takes its array off and the draws
    // after it send the draw alone.
    m_Device->ClearTexture(1);
    m_Device->ClearTexture(0);
    EXPECT_TRUE(m_Device->IsPositionRequiredForTexGen(1));
    CountCalls([&] { vbo.Draw(channels, 0, 6, 0, 2, 4, 0); });
    EXPECT_EQ(Calls(kGL_DisableClientState), 2u);
    EXPECT_EQ(Calls(kGL_TexCoordPointer), 0u);
    EXPECT_EQ(CountCalls([&] { vbo.Draw(channels, 0, 6, 0, 2, 4, 0); }), 1u);
    EXPECT_FALSE(unitArray(0));
    EXPECT_FALSE(unitArray(1));
    // A texture on the unit again: the positions are fed again.
    m_Device->SetTexture(1, 0, kTexDim2D, false);
    CountCalls([&] { vbo.Draw(channels, 0, 6, 0, 2, 4, 0); });
    EXPECT_EQ(Calls(kGL_TexCoordPointer), 0u); // GL kept the pointer while the array was off
    EXPECT_TRUE(unitArray(1));
    void* pointer = nullptr;
    g_GL->ClientActiveTexture(GL_TEXTURE1);
    g_GL->GetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &pointer);
    g_GL->ClientActiveTexture(GL_TEXTURE0 + m_Device->GetVertexInputState().clientActiveTexture);
    EXPECT_EQ(pointer, vbo.GetData().channel[kShaderChannelVertex]);
}

TEST_F(GfxDeviceTest, ChunkLifecycleAndDeferredFrees)
{
    DynamicVBO& dyn = m_Device->GetDynamicVBO();
    auto& gles = static_cast<DynamicGLESVBO&>(dyn);
    Glazewerk::ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    void* vb = nullptr;
    void* ib = nullptr;
    struct
    {
        DynamicVBO::RenderMode mode;
        unsigned maxVertices, maxIndices, vertices, indices;
        unsigned draws;
    } cases[] = {
        {DynamicVBO::kDrawIndexedTriangles, 3, 3, 3, 3, 1},
        {DynamicVBO::kDrawIndexedTriangles, 3, 3, 3, 0, 0}, // no indices: not drawn
        {DynamicVBO::kDrawTriangleStrip, 4, 0, 4, 0, 1},    // a strip needs none
        {DynamicVBO::kDrawTriangleStrip, 4, 0, 0, 0, 0},    // no vertices: not drawn
        {DynamicVBO::kDrawQuads, 8, 0, 8, 0, 1},
        {DynamicVBO::kDrawQuads, 4, 0, 5, 0, 0},            // more than lent: refused
        {DynamicVBO::RenderMode(7), 4, 0, 4, 0, 0},         // unknown mode
    };
    size_t deferred = 0;
    std::vector<void*> lent;
    for (auto& c : cases)
    {
        ASSERT_TRUE(dyn.GetChunk(1 << kShaderChannelVertex, c.maxVertices, c.maxIndices, c.mode, &vb, &ib));
        lent.push_back(vb);
        if (c.maxIndices != 0)
            lent.push_back(ib);
        std::memset(vb, 0, c.maxVertices * 12);
        if (c.maxIndices)
            std::memset(ib, 0, c.maxIndices * 2);
        dyn.ReleaseChunk(c.vertices, c.indices);
        CountCalls([&] { dyn.DrawChunk(channels); });
        EXPECT_EQ(Calls(kGL_DrawElements) + Calls(kGL_DrawArrays), c.draws) << c.mode << " " << c.vertices;
        // Every chunk after the first retires the previous blocks until the present.
        EXPECT_GE(gles.GetRetiredBlockCount(), deferred);
        deferred = gles.GetRetiredBlockCount();
    }
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_GE(deferred, 7u);
    // maxVertices 0 lends room for 8 vertices.
    ASSERT_TRUE(dyn.GetChunk(1 << kShaderChannelVertex, 0, 0, DynamicVBO::kDrawTriangleStrip, &vb, &ib));
    EXPECT_EQ(gles.GetVertexCapacity(), 8u);
    std::memset(vb, 0, 8 * 12);
    dyn.ReleaseChunk(8, 0);
    // Two passes draw the same memory twice.
    CountCalls([&] {
        dyn.DrawChunk(channels);
        dyn.DrawChunk(channels);
    });
    EXPECT_EQ(Calls(kGL_DrawArrays), 2u);
    m_Device->PresentFrame();
    EXPECT_EQ(gles.GetRetiredBlockCount(), 0u);
    // The current chunk survives the present.
    EXPECT_EQ(CountCalls([&] { dyn.DrawChunk(channels); }) > 0, true);
    // After a present the blocks retired before it (here the current chunk's and the next one's, and the
    // spares kept from the frames before) serve the next frame's chunks of their size.
    void* const current = vb;
    lent.push_back(current);
    void* next = nullptr;
    void* last = nullptr;
    ASSERT_TRUE(dyn.GetChunk(1 << kShaderChannelVertex, 8, 0, DynamicVBO::kDrawTriangleStrip, &next, nullptr));
    dyn.ReleaseChunk(0, 0);
    lent.push_back(next);
    ASSERT_TRUE(dyn.GetChunk(1 << kShaderChannelVertex, 8, 0, DynamicVBO::kDrawTriangleStrip, &last, nullptr));
    dyn.ReleaseChunk(0, 0);
    EXPECT_EQ(gles.GetRetiredBlockCount(), 2u);
    m_Device->PresentFrame();
    void* again = nullptr;
    ASSERT_TRUE(dyn.GetChunk(1 << kShaderChannelVertex, 8, 0, DynamicVBO::kDrawTriangleStrip, &again, nullptr));
    dyn.ReleaseChunk(0, 0);
    EXPECT_NE(std::find(lent.begin(), lent.end(), again), lent.end());
    EXPECT_TRUE(again != last);
}

TEST_F(GfxDeviceTest, FramesOfChangingChunkCountsReuseTheBlocksOfEarlierFrames)
{
    auto& gles = static_cast<DynamicGLESVBO&>(m_Device->GetDynamicVBO());
    std::vector<void*> seen;
    // Frames of that many chunks of 8 vertices
    auto frame = [&](unsigned chunks) {
        return FreshBlocksOfFrame(*m_Device, 1 << kShaderChannelVertex, std::vector<unsigned>(chunks, 8), seen);
    };
    // Steady frames of three chunks need four blocks and then no new one
    frame(3);
    frame(3);
    EXPECT_EQ(frame(3), 0);
    // A frame of one chunk keeps the blocks it leaves unused, so the next frame of three needs none
    EXPECT_EQ(frame(1), 0);
    EXPECT_EQ(gles.GetSpareBlockCount(), 3u);
    EXPECT_EQ(frame(3), 0);
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(GfxDeviceTest, QuadIndexBufferAndCounts)
{
    DynamicVBO& dyn = m_Device->GetDynamicVBO();
    auto& gles = static_cast<DynamicGLESVBO&>(dyn);
    Glazewerk::ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    void* vb = nullptr;
    struct
    {
        unsigned vertices;
        int triangles;
    } cases[] = {{8, 4}, {6, 2}, {3, 0}};
    for (auto c : cases)
    {
        ASSERT_TRUE(dyn.GetChunk(1 << kShaderChannelVertex, c.vertices, 0, DynamicVBO::kDrawQuads, &vb, nullptr));
        std::memset(vb, 0, c.vertices * 12);
        dyn.ReleaseChunk(c.vertices, 0);
        m_Device->GetStats().ResetFrame();
        dyn.DrawChunk(channels);
        EXPECT_EQ(m_Device->GetStats().triangles, c.triangles) << c.vertices;
    }
    const UInt16 expected[12] = {1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4};
    ASSERT_NE(gles.GetQuadsIndexBuffer(), nullptr);
    EXPECT_EQ(std::memcmp(gles.GetQuadsIndexBuffer(), expected, sizeof expected), 0);
    const UInt16* last = gles.GetQuadsIndexBuffer() + DynamicGLESVBO::kQuadIndexCount - 6;
    EXPECT_EQ(last[2], 65516);
    EXPECT_EQ(last[4], 65519);
}

TEST_F(GfxDeviceTest, UnchangedDrawSendsOnlyTheDraw)
{
    MeshArrays mesh, other;
    GLESVBO vbo, second;
    vbo.UpdateVertexData(mesh.Data(false));
    vbo.UpdateIndexData(mesh.Data(false));
    second.UpdateVertexData(other.Data(false));
    second.UpdateIndexData(other.Data(false));
    const Glazewerk::ChannelAssigns channels = PositionsAndNormals();
    auto draw = [&](GLESVBO& v) { return CountCalls([&] { v.Draw(channels, 0, 6, 0, 2, 4, 0); }); };
    // The first draw sets the arrays up; the same draw again sends the draw alone.
    EXPECT_GT(draw(vbo), 1u);
    EXPECT_EQ(draw(vbo), 1u);
    EXPECT_EQ(Calls(kGL_DrawElements), 1u);
    // Another mesh of the same layout: its two pointers, no switching.
    EXPECT_EQ(draw(second), 3u);
    EXPECT_EQ(Calls(kGL_VertexPointer), 1u);
    EXPECT_EQ(Calls(kGL_NormalPointer), 1u);
    EXPECT_EQ(draw(vbo), 3u);
    // Without normals: one array off; with them again: on, at the pointer GL kept.
    EXPECT_EQ(CountCalls([&] { vbo.Draw(channels, 0, 6, 0, 2, 4, 1 << kVertexCompNormal); }), 2u);
    EXPECT_EQ(Calls(kGL_DisableClientState), 1u);
    EXPECT_EQ(draw(vbo), 2u);
    EXPECT_EQ(Calls(kGL_EnableClientState), 1u);
    // A reset of the device's state sends the arrays again.
    m_Device->InvalidateState();
    EXPECT_GT(draw(vbo), 3u);
    EXPECT_EQ(Calls(kGL_EnableClientState), 2u);
    EXPECT_EQ(draw(vbo), 1u);
    // The per-frame buffer's chunk, drawn twice, is set up once.
    DynamicVBO& dyn = m_Device->GetDynamicVBO();
    void* vb = nullptr;
    ASSERT_TRUE(dyn.GetChunk(1 << kShaderChannelVertex, 4, 0, DynamicVBO::kDrawTriangleStrip, &vb, nullptr));
    std::memset(vb, 0, 4 * 12);
    dyn.ReleaseChunk(4, 0);
    Glazewerk::ChannelAssigns positions;
    positions.Bind(kShaderChannelVertex, kVertexCompVertex);
    CountCalls([&] { dyn.DrawChunk(positions); });
    EXPECT_EQ(CountCalls([&] { dyn.DrawChunk(positions); }), 1u);
    EXPECT_EQ(Calls(kGL_DrawArrays), 1u);
}

TEST_F(GfxDeviceTest, TwoTextureUnitsSwitchTheClientUnitOncePerDraw)
{
    MeshArrays mesh, other;
    float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, otherUV[4][2] = {};
    GLESVBO vbo, second;
    VertexBufferData d = mesh.Data(false), e = other.Data(false);
    d.channel[kShaderChannelTexCoord0] = uv;
    e.channel[kShaderChannelTexCoord0] = otherUV;
    vbo.UpdateVertexData(d);
    vbo.UpdateIndexData(d);
    second.UpdateVertexData(e);
    second.UpdateIndexData(e);
    Glazewerk::ChannelAssigns channels = PositionsAndNormals();
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord1);
    vbo.Draw(channels, 0, 6, 0, 2, 4, 0);
    // Each unit's coordinates point into the mesh drawn, whichever unit was selected first.
    for (GLESVBO* v : {&second, &vbo, &second})
    {
        CountCalls([&] { v->Draw(channels, 0, 6, 0, 2, 4, 0); });
        EXPECT_EQ(Calls(kGL_TexCoordPointer), 2u);
        EXPECT_EQ(Calls(kGL_ClientActiveTexture), 1u);
        VertexBufferData drawn;
        v->MapVertexBuffer(&drawn);
        v->UnmapVertexBuffer();
        for (int unit = 0; unit < 2; ++unit)
        {
            g_GL->ClientActiveTexture(GL_TEXTURE0 + unit);
            void* pointer = nullptr;
            g_GL->GetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &pointer);
            EXPECT_EQ(pointer, drawn.channel[kShaderChannelTexCoord0]) << "unit " << unit;
        }
        // The client unit as the device left it.
        g_GL->ClientActiveTexture(GL_TEXTURE0 + m_Device->GetVertexInputState().clientActiveTexture);
    }
}

TEST_F(GfxDeviceTest, AChunkGrowingFromFrameToFrameTakesNoNewBlockOnceTheFirstFramesGaveTheirs)
{
    std::vector<void*> seen;
    // A frame of a small chunk and one of 2 * points vertices of position, colour and uv (a trail).
    const unsigned mask = (1 << kShaderChannelVertex) | (1 << kShaderChannelColor) | (1 << kShaderChannelTexCoord0);
    auto frame = [&](unsigned points) { return FreshBlocksOfFrame(*m_Device, mask, {4u, 2 * points}, seen); };
    frame(2);
    frame(3);
    // A point a frame up to 80 (3,840 bytes).
    for (unsigned points = 4; points <= 80; ++points)
        EXPECT_EQ(frame(points), 0) << points;
}

