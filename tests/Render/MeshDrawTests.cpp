// Meshes and mesh renderers drawn on the real driver (headless 320×480 RGB565)
// through a test camera matrix and read back; the shared vertex buffer's uploads observed through the
// device's buffer.

#include <cmath>
#include <cstring>
#include <memory>

#include "Platform/EGLHeadless/HeadlessGLContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Mesh/DrawUtil.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GLESVBO.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "tests/Render/RenderTestSupport.h"

namespace
{
const int kWidth = 320;
const int kHeight = 480;

// Pixel rectangle [x0, x1) × [y0, y1), y from the bottom.
struct PixelRect
{
    float x0, y0, x1, y1;
};

class MeshDrawTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        ASSERT_TRUE(m_Context.Create(kWidth, kHeight)) << m_Context.GetError();
        m_Device = MakeFlatDrawingDevice(kWidth, kHeight, m_Projection);
        SetColor(1, 0, 0);
        Clear();
    }

    void TearDown() override
    {
        DrawUtil::SetCurrentChannels(nullptr);
        // Meshes give their buffers back to the device before it goes; the driver's threads finish
        // their work before the context does.
        RenderTest::TearDown();
        g_GL->Finish();
        SetGfxDevice(nullptr);
        m_Device.reset();
        m_Context.Destroy();
    }

    void Clear()
    {
        const float black[4] = {0, 0, 0, 1};
        m_Device->Clear(true, true, black, 1.0f);
    }

    void SetColor(float r, float g, float b)
    {
        const float rgba[4] = {r, g, b, 1};
        m_Device->SetColor(rgba);
    }

    // Draws sub-mesh 0 of a renderer with the camera at the origin looking down -z.
    void DrawRenderer(BaseRenderer& renderer)
    {
        Matrix4x4f objectToWorld, worldToObject;
        renderer.GetRenderData(objectToWorld, worldToObject);
        m_Device->SetMatrix(objectToWorld.GetPtr());
        renderer.Render(0);
    }

    // The screen rectangle covered by a box seen face-on (the bounds of its projected corners).
    PixelRect Projected(const Vector3f& center, const Vector3f& half)
    {
        PixelRect r{1e9f, 1e9f, -1e9f, -1e9f};
        for (int i = 0; i < 8; ++i)
        {
            Vector3f corner(center.x + ((i & 1) ? half.x : -half.x), center.y + ((i & 2) ? half.y : -half.y),
                            center.z + ((i & 4) ? half.z : -half.z));
            Vector3f ndc;
            EXPECT_TRUE(m_Projection.PerspectiveMultiplyPoint3(corner, ndc));
            const float x = (ndc.x + 1) * 0.5f * kWidth, y = (ndc.y + 1) * 0.5f * kHeight;
            r.x0 = std::min(r.x0, x);
            r.x1 = std::max(r.x1, x);
            r.y0 = std::min(r.y0, y);
            r.y1 = std::max(r.y1, y);
        }
        return r;
    }

    // Pixels of the frame whose red/green/blue exceed half intensity, matching `mask` (bit 4 red, 2
    // green, 1 blue).
    bool Is(int x, int y, int mask)
    {
        const UInt8* p = &m_Pixels[(size_t(y) * kWidth + size_t(x)) * 4];
        const int got = (p[0] > 127 ? 4 : 0) | (p[1] > 127 ? 2 : 0) | (p[2] > 127 ? 1 : 0);
        return got == mask;
    }

    // Reads the frame and counts pixels that break "inside the rectangle: colour mask; outside:
    // black", leaving one pixel of slack at the edges.
    int CountMisses(const PixelRect& r, int mask)
    {
        m_Pixels = m_Context.ReadPixels();
        int misses = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const float cx = x + 0.5f, cy = y + 0.5f;
                const bool inside = cx > r.x0 + 1 && cx < r.x1 - 1 && cy > r.y0 + 1 && cy < r.y1 - 1;
                const bool outside = cx < r.x0 - 1 || cx > r.x1 + 1 || cy < r.y0 - 1 || cy > r.y1 + 1;
                if ((inside && !Is(x, y, mask)) || (outside && !Is(x, y, 0)))
                    ++misses;
            }
        return misses;
    }

    int CountColored()
    {
        m_Pixels = m_Context.ReadPixels();
        int count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                count += Is(x, y, 0) ? 0 : 1;
        return count;
    }

    static Glazewerk::ChannelAssigns Channels(std::initializer_list<std::pair<int, int>> binds)
    {
        Glazewerk::ChannelAssigns channels;
        for (const auto& b : binds)
            channels.Bind(b.first, b.second);
        return channels;
    }

    HeadlessGLContext m_Context;
    std::unique_ptr<GfxDevice> m_Device;
    Matrix4x4f m_Projection;
    std::vector<UInt8> m_Pixels;
};

// Two quads side by side in one mesh: sub-mesh 0 the left one (x -1..0), sub-mesh 1 the right one.
Mesh* MakeTwoQuads()
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    const Vector3f v[8] = {{-1, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-1, 1, 0},
                           {0, -1, 0},  {1, -1, 0}, {1, 1, 0}, {0, 1, 0}};
    const UInt16 left[6] = {0, 1, 2, 0, 2, 3}, right[6] = {4, 5, 6, 4, 6, 7};
    mesh->SetVertices(v, 8);
    mesh->SetSubMeshCount(2);
    mesh->SetTriangles(left, 6, 0, false);
    mesh->SetTriangles(right, 6, 1, false);
    return mesh;
}
} // namespace

TEST_F(MeshDrawTest, RendererDrawsCubeAndScaledCopy)
{
    Mesh* mesh = MakeCube();
    m_Objects.push_back(mesh);
    Krelo::GameObject* go = MakeRendered(mesh, Vector3f(0, 0, -5));
    MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
    Transform* transform = go->QueryComponent<Transform>();
    const Vector3f vertex0 = mesh->GetVertices()[0];

    struct Case
    {
        Vector3f scale;
        bool copy;
    } cases[] = {{{1, 1, 1}, false}, {{2, 2, 2}, true}, {{2, 1, 1}, true}, {{1, 1, 1}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale.x << "," << c.scale.y << "," << c.scale.z);
        transform->SetLocalScale(c.scale);
        Clear();
        DrawRenderer(*renderer);
        const Vector3f half(0.5f * c.scale.x, 0.5f * c.scale.y, 0.5f * c.scale.z);
        EXPECT_EQ(CountMisses(Projected(Vector3f(0, 0, -5), half), 4), 0);
        ASSERT_EQ(renderer->GetScaledMesh() != nullptr, c.copy);
        if (c.copy)
        {
            const Vector3f v = renderer->GetScaledMesh()->GetVertices()[0];
            EXPECT_FLOAT_EQ(v.x, vertex0.x * c.scale.x);
            EXPECT_FLOAT_EQ(v.y, vertex0.y * c.scale.y);
            EXPECT_EQ(renderer->GetScaledMesh()->GetHideFlags(), 13);
        }
    }
    EXPECT_EQ(mesh->GetVertices()[0].x, vertex0.x) << "shared mesh unchanged";

    // A changed mesh under a scaled transform is copied again at the next draw.
    transform->SetLocalScale(Vector3f(2, 2, 2));
    DrawRenderer(*renderer);
    std::vector<Vector3f> moved = mesh->GetVertices();
    for (Vector3f& v : moved)
        v = v * 0.5f;
    mesh->SetVertices(moved.data(), moved.size());
    Clear();
    DrawRenderer(*renderer);
    EXPECT_EQ(CountMisses(Projected(Vector3f(0, 0, -5), Vector3f(0.5f, 0.5f, 0.5f)), 4), 0);

    // With its mesh destroyed the renderer draws nothing.
    DestroyObject(mesh);
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), mesh));
    Clear();
    DrawRenderer(*renderer);
    EXPECT_EQ(CountColored(), 0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MeshDrawTest, MissingColoursDrawWhiteAndUv1FallsBackToUv)
{
    Mesh* mesh = MakeCube();
    m_Objects.push_back(mesh);
    // The channels are kept past the life of what gave them (a pass destroyed before the next draw).
    auto colours = std::make_unique<Glazewerk::ChannelAssigns>(
        Channels({{kShaderChannelVertex, kVertexCompVertex}, {kShaderChannelColor, kVertexCompColor}}));
    DrawUtil::SetCurrentChannels(colours.get());
    colours.reset();
    m_Device->SetMatrix(Matrix4x4f().SetTranslate(Vector3f(0, 0, -5)).GetPtr());
    DrawUtil::DrawMeshRaw(*mesh, 0);
    EXPECT_EQ(CountMisses(Projected(Vector3f(0, 0, -5), Vector3f(0.5f, 0.5f, 0.5f)), 7), 0) << "white";
    ASSERT_EQ(mesh->GetColors().size(), 8u);
    for (const ColorRGBA32& c : mesh->GetColors())
        EXPECT_EQ(c, ColorRGBA32(255, 255, 255, 255));

    // uv1 asked of a mesh with only uv: uv is uploaded in its place and uv1 is not unavailable.
    std::vector<Vector2f> uv(8);
    for (size_t i = 0; i < uv.size(); ++i)
        uv[i] = Vector2f(float(i), 0.5f);
    ASSERT_TRUE(mesh->SetUV(uv.data(), uv.size()));
    unsigned unavailable = ~0u;
    VBO* vbo = mesh->GetSharedVBO(kMeshChannelPosition | kMeshChannelUV1 | kMeshChannelNormal, &unavailable);
    ASSERT_NE(vbo, nullptr);
    EXPECT_EQ(unavailable, unsigned(kMeshChannelNormal));
    VertexBufferData mapped;
    ASSERT_TRUE(vbo->MapVertexBuffer(&mapped));
    ASSERT_NE(mapped.channel[kShaderChannelTexCoord1], nullptr);
    const UInt8* uv1 = static_cast<const UInt8*>(mapped.channel[kShaderChannelTexCoord1]);
    const unsigned stride = mapped.channelStrides[kShaderChannelTexCoord1];
    for (size_t i = 0; i < uv.size(); ++i)
    {
        Vector2f got;
        memcpy(&got, uv1 + i * stride, sizeof got);
        EXPECT_EQ(got.x, uv[i].x);
    }
    vbo->UnmapVertexBuffer();
}

TEST_F(MeshDrawTest, UploadedChannelsOnlyGrowAndUnchangedMeshesAreNotUploaded)
{
    Mesh* mesh = MakeCube();
    m_Objects.push_back(mesh);
    mesh->RecalculateNormals();
    unsigned unavailable = 0;
    GLESVBO* vbo =
        static_cast<GLESVBO*>(mesh->GetSharedVBO(kMeshChannelPosition | kMeshChannelNormal, &unavailable));
    ASSERT_NE(vbo, nullptr);
    EXPECT_EQ(mesh->GetChannelsInVBO(), unsigned(kMeshChannelPosition | kMeshChannelNormal));
    EXPECT_FALSE(mesh->AreVerticesDirty());

    // A sentinel in the uploaded block survives calls that must not upload again.
    UInt8* block = static_cast<UInt8*>(const_cast<void*>(vbo->GetBuffer()));
    ASSERT_NE(block, nullptr);
    const float sentinel = 1234.5f;
    memcpy(block, &sentinel, sizeof sentinel);
    EXPECT_EQ(mesh->GetSharedVBO(kMeshChannelPosition, &unavailable), vbo);
    EXPECT_EQ(mesh->GetChannelsInVBO(), unsigned(kMeshChannelPosition | kMeshChannelNormal)) << "mask kept";
    EXPECT_EQ(vbo->GetData().channel[kShaderChannelNormal] != nullptr, true);
    float kept;
    memcpy(&kept, block, sizeof kept);
    EXPECT_EQ(kept, sentinel) << "nothing changed: no upload";

    // New indices: indices re-uploaded, vertices not.
    const UInt32 fewer[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(mesh->SetTriangles(fewer, 6, 0, false));
    mesh->GetSharedVBO(kMeshChannelPosition, &unavailable);
    memcpy(&kept, block, sizeof kept);
    EXPECT_EQ(kept, sentinel);
    EXPECT_EQ(vbo->GetData().indexCount, 6u);

    // A new channel grows the mask and uploads the vertices.
    mesh->GetSharedVBO(kMeshChannelColor, &unavailable);
    EXPECT_EQ(mesh->GetChannelsInVBO(), unsigned(kMeshChannelPosition | kMeshChannelNormal | kMeshChannelColor));
    memcpy(&kept, vbo->GetBuffer(), sizeof kept);
    EXPECT_EQ(kept, mesh->GetVertices()[0].x);
}

TEST_F(MeshDrawTest, SubMeshNumbersClampToTheLastAndNoSubMeshDrawsNothing)
{
    Mesh* mesh = MakeTwoQuads();
    m_Objects.push_back(mesh);
    m_Device->SetMatrix(Matrix4x4f().SetTranslate(Vector3f(0, 0, -5)).GetPtr());
    const PixelRect left = Projected(Vector3f(-0.5f, 0, -5), Vector3f(0.5f, 1, 0));
    const PixelRect right = Projected(Vector3f(0.5f, 0, -5), Vector3f(0.5f, 1, 0));
    struct Case
    {
        unsigned subMesh;
        const PixelRect& expected;
    } cases[] = {{0, left}, {1, right}, {2, right}, {~0u, right}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.subMesh);
        Clear();
        DrawUtil::DrawMeshRaw(*mesh, c.subMesh);
        EXPECT_EQ(CountMisses(c.expected, 4), 0);
    }

    // The mesh's own buffer drawn for a mesh that no longer has a sub-mesh: nothing.
    unsigned unavailable = 0;
    VBO* vbo = mesh->GetSharedVBO(kMeshChannelPosition, &unavailable);
    ASSERT_NE(vbo, nullptr);
    mesh->SetSubMeshCount(0);
    Clear();
    DrawUtil::DrawVBOMeshRaw(*vbo, *mesh, 0, 0);
    DrawUtil::DrawMeshRaw(*mesh, 0);
    EXPECT_EQ(CountColored(), 0);
}
