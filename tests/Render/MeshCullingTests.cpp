/*
 * Checks mesh data and scene culling through what a caller can observe: return values, logged
 * errors, index buffers and the events a recorder component collects. The mesh tests start from a
 * cube or a three-vertex mesh, change its vertices, triangles or weights, and read the result
 * back; where an edit is refused, the earlier data must survive. The culling tests place rendered
 * cubes, call UpdateAllRenderers so that they enter the scene, and then run a Culler from one or
 * more camera positions. A renderer's visibility is judged across cameras, so the order of the
 * Cull calls decides which events are expected.
 */
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Render/RenderTestSupport.h"
#include "tests/Utilities/AllocationCounter.h"

#include <algorithm>

TEST_F(RenderTest, SetVerticesLimitsAndBounds)
{
    Mesh* mesh = MakeCube();
    m_Objects.push_back(mesh);
    EXPECT_FLOAT_EQ(mesh->GetBounds().m_Extent.x, 0.5f);
    std::vector<Vector3f> many(65536, Vector3f(0, 0, 0));
    // One vertex past 65535, the largest count that a 16-bit number can hold. The refusal must
    // leave the mesh untouched, hence the check for the cube's 8 vertices.
    EXPECT_FALSE(mesh->SetVertices(many.data(), 65536));
    EXPECT_EQ(mesh->GetVertexCount(), 8u);
    // Fewer vertices than the triangles reference: refused.
    EXPECT_FALSE(mesh->SetVertices(many.data(), 4));
    EXPECT_TRUE(mesh->SetVertices(many.data(), 65535));
    // One error for each refused call; the accepted 65535 vertices add none.
    ASSERT_EQ(Errors().size(), 2u);
    EXPECT_EQ(Errors()[0], "Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
}

TEST_F(RenderTest, SetTrianglesCases)
{
    Mesh* mesh = MakeCube();
    m_Objects.push_back(mesh);
    const UInt32 seven[7] = {0, 1, 2, 3, 4, 5, 6};
    // The cube's vertices are numbered 0 to 7, so 8 is the first index out of range.
    const UInt32 bad[3] = {0, 1, 8};
    // The strip case must stay last: it succeeds and replaces the 36 indices that the failing
    // cases expect to find unchanged.
    struct Case
    {
        const UInt32* indices;
        size_t count;
        unsigned subMesh;
        bool strip;
        bool ok;
        const char* error;
    } cases[] = {
        {seven, 7, 0, false, false,
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {bad, 3, 0, false, false, "Failed setting triangles. Some indices are referencing out of bounds vertices."},
        {seven, 3, 1, false, false, "Failed setting triangles. Submesh index is out of bounds."},
        {seven, 7, 0, true, true, nullptr},
    };
    for (const Case& c : cases)
    {
        // Two steps, so that the old recorder is destroyed before the new one is constructed. A
        // single reset with the new recorder would construct it while the old one was still alive
        // and destroy the old one afterwards.
        m_Log.reset();
        m_Log.reset(new LogRecorder());
        EXPECT_EQ(mesh->SetTriangles(c.indices, c.count, c.subMesh, c.strip), c.ok);
        if (c.error != nullptr)
        {
            ASSERT_EQ(Errors().size(), 1u);
            EXPECT_EQ(Errors()[0], c.error);
            EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 36u) << "old triangles kept";
        }
    }
    EXPECT_EQ(mesh->GetSubMesh(0).isTriStrip, 1u);
    // In a strip each index after the first two adds a triangle: 7 - 2 = 5. That is why 7 indices
    // pass here but fail as a plain list.
    EXPECT_EQ(mesh->GetSubMesh(0).triangleCount, 5u);
}

TEST_F(RenderTest, SubMeshRangesMoveAndCount)
{
    Mesh* mesh = MakeCube();
    m_Objects.push_back(mesh);
    mesh->SetSubMeshCount(2);
    const UInt32 second[3] = {5, 6, 7};
    ASSERT_TRUE(mesh->SetTriangles(second, 3, 1, false));
    // Submesh 1 starts right after submesh 0: 36 indices of 2 bytes each are 72 bytes.
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 72u);
    const UInt32 shorter[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(mesh->SetTriangles(shorter, 6, 0, false));
    // Submesh 0 shrinks to 6 indices, so submesh 1 moves down to byte 6 * 2 = 12. Its contents
    // must move with it, which the read-back of 5, 6, 7 confirms.
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 12u);
    std::vector<UInt32> tri;
    mesh->GetTriangles(tri, 1);
    EXPECT_EQ(tri, std::vector<UInt32>({5, 6, 7}));
    UInt32 out[3];
    // Triangles are numbered through all submeshes: 0 and 1 lie in submesh 0, 2 is the one in
    // submesh 1, and 3 is past the end.
    EXPECT_TRUE(mesh->ExtractTriangle(2, out));
    EXPECT_FALSE(mesh->ExtractTriangle(3, out));
    mesh->SetSubMeshCount(0);
    EXPECT_EQ(mesh->GetSubMeshCount(), 0u);
    // A submesh added after all were removed must start empty at byte 0 and not bring back an old
    // range.
    mesh->SetSubMeshCount(1);
    EXPECT_EQ(mesh->GetSubMesh(0).firstByte, 0u);
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 0u);
}

TEST_F(RenderTest, ThirtyTwoBitIndicesAndTwoBoneWeights)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    m_Objects.push_back(mesh);
    ASSERT_TRUE(mesh->SetUse16BitIndices(false));
    const Vector3f v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->SetVertices(v, 3);
    const UInt32 t[3] = {2, 1, 0};
    ASSERT_TRUE(mesh->SetTriangles(t, 3, 0, false));
    std::vector<UInt32> tri;
    mesh->GetTriangles(tri);
    EXPECT_EQ(tri, std::vector<UInt32>({2, 1, 0}));
    BoneInfluence w[3];
    w[0].boneIndex[0] = 4;
    // Weights 1 and 3 sum to 4, so the two-bone form holds 1/4 and 3/4.
    w[1].weight[0] = 1;
    w[1].weight[1] = 3;
    ASSERT_TRUE(mesh->SetBoneWeights(w, 3));
    const BoneInfluence2* two = static_cast<const BoneInfluence2*>(mesh->GetSkinInfluence(2));
    EXPECT_FLOAT_EQ(two[0].weight[0], 1.0f) << "zero sum gives the first bone everything";
    EXPECT_EQ(two[0].boneIndex[0], 4);
    EXPECT_FLOAT_EQ(two[1].weight[1], 0.75f);
}

TEST_F(RenderTest, NormalsAndCopies)
{
    Mesh* mesh = MakeCube();
    m_Objects.push_back(mesh);
    mesh->RecalculateNormals();
    EXPECT_NEAR(Magnitude(mesh->GetTangentSpace()[0].normal), 1.0f, 1e-5f);
    // Setting no normals is a valid request that drops the tangent space, not an error.
    EXPECT_TRUE(mesh->SetNormals(nullptr, 0));
    EXPECT_TRUE(mesh->GetTangentSpace().empty());

    Mesh* copy = Mesh::GetInstantiatedMesh(mesh, *mesh);
    m_Objects.push_back(copy);
    // Asking again with the copy and the same owner returns that copy, so repeated calls do not
    // pile up meshes.
    EXPECT_EQ(Mesh::GetInstantiatedMesh(copy, *mesh), copy);
    EXPECT_EQ(copy->GetVertexCount(), 8u);

    Mesh* degenerate = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    m_Objects.push_back(degenerate);
    // The three points lie on one line, so the triangle's edges have a zero cross product. The
    // normal must come out as zero; a plain division by its length would give NaN, which fails the
    // comparison.
    const Vector3f v[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    degenerate->SetVertices(v, 3);
    const UInt16 t[3] = {0, 1, 2};
    degenerate->SetTriangles(t, 3, 0, false);
    degenerate->RecalculateNormals();
    EXPECT_EQ(SqrMagnitude(degenerate->GetTangentSpace()[1].normal), 0.0f);
}

TEST_F(RenderTest, StoredMeshRoundTripAndBadIndicesRefused)
{
    Mesh* mesh = MakeCube();
    m_Objects.push_back(mesh);
    std::vector<UInt8> bytes;
    WriteObjectToVector(*mesh, &bytes);
    Mesh* loaded = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    m_Objects.push_back(loaded);
    ReadObjectFromVector(loaded, bytes);
    EXPECT_EQ(loaded->GetVertexCount(), 8u);
    EXPECT_EQ(loaded->GetIndexBuffer(), mesh->GetIndexBuffer());

    // An index past the vertex count: the stored triangles are refused, the old ones kept.
    std::vector<UInt8> broken = bytes;
    const std::vector<UInt8>& indices = mesh->GetIndexBuffer();
    // Finds the index buffer inside the stored bytes, which works because the indices are written
    // as one unbroken run. Without the check below, a failed search would make the write go past
    // the end.
    auto at = std::search(broken.begin(), broken.end(), indices.begin(), indices.end());
    ASSERT_NE(at, broken.end());
    // Changes one byte of the first 16-bit index. In either byte order the index becomes at least
    // 200, far past the 8 vertices.
    at[0] = 200;
    m_Log.reset();
    m_Log.reset(new LogRecorder());
    ReadObjectFromVector(loaded, broken);
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors()[0], "Failed setting triangles. Some indices are referencing out of bounds vertices.");
    EXPECT_EQ(loaded->GetIndexBuffer(), mesh->GetIndexBuffer());
}

namespace
{
// The x given here must match the position passed to Cull, which also uses height 0 and depth 10.
Matrix4x4f CameraMatrix(float x)
{
    return CameraLookingDownZ(Vector3f(x, 0, 10));
}
} // namespace

TEST_F(RenderTest, VisibilityMessagesWithTwoCameras)
{
    Mesh* mesh = MakeCube();
    m_Objects.push_back(mesh);
    Krelo::GameObject* go = MakeRendered(mesh, Vector3f(0, 0, 0));
    Renderer::UpdateAllRenderers();
    Renderer* renderer = go->QueryComponent<Renderer>();
    ASSERT_NE(renderer->GetSceneNode(), nullptr);
    VisibilityRecorder* recorder = go->QueryComponent<VisibilityRecorder>();

    Krelo::Culler a, b;
    float distances[32] = {};
    a.Cull(Vector3f(0, 0, 10), CameraMatrix(0), ~0u, distances, nullptr, nullptr, false);
    // Each cull gets a freshly zeroed array, so its result does not depend on what the previous
    // call left there.
    std::fill(distances, distances + 32, 0.0f);
    b.Cull(Vector3f(0, 0, 10), CameraMatrix(0), ~0u, distances, nullptr, nullptr, false);
    // Becoming visible is reported once, by the first camera that sees the object, while the
    // will-render message comes once per camera.
    EXPECT_EQ(recorder->events, std::vector<std::string>({"visible", "willrender", "willrender"}));
    EXPECT_TRUE(renderer->IsVisibleInScene());

    // Mask 0 on one camera: still seen by the other; then by neither.
    std::fill(distances, distances + 32, 0.0f);
    a.Cull(Vector3f(0, 0, 10), CameraMatrix(0), 0, distances, nullptr, nullptr, false);
    EXPECT_EQ(recorder->events.size(), 3u);
    std::fill(distances, distances + 32, 0.0f);
    b.Cull(Vector3f(50, 0, 10), CameraMatrix(50), ~0u, distances, nullptr, nullptr, false);
    EXPECT_EQ(recorder->events.back(), "invisible");
    EXPECT_FALSE(renderer->IsVisibleInScene());
}

TEST_F(RenderTest, CullsOfRenderersComingAndGoingAndToldTheyWillRenderAllocateNothing)
{
    if (!AllocationCounter::Available())
        GTEST_SKIP() << "allocations are counted in the sanitizer build";
    Mesh* mesh = MakeCube();
    m_Objects.push_back(mesh);
    std::vector<VisibilityRecorder*> recorders;
    for (float x : {-1.5f, 0.0f, 1.5f})
    {
        Krelo::GameObject* go = MakeRendered(mesh, Vector3f(x, 0, 0));
        recorders.push_back(go->QueryComponent<VisibilityRecorder>());
        // Room for the events is reserved up front; otherwise the recorder's own growing vector
        // could be counted as an allocation of the cull.
        recorders.back()->events.reserve(64);
    }
    Renderer::UpdateAllRenderers();
    Krelo::Culler culler;
    float distances[32] = {};
    auto cull = [&](float x) {
        std::fill(distances, distances + 32, 0.0f);
        culler.Cull(Vector3f(x, 0, 10), CameraMatrix(x), ~0u, distances, nullptr, nullptr, false);
    };
    // Once seen and lost, the culler and the scene's slots have their room.
    cull(0);
    cull(50);
    const long allocations = AllocationCounter::During([&] {
        for (float x : {0.0f, 0.0f, 50.0f, 0.0f, 50.0f, 0.0f})
            cull(x);
    });
    // The measured run covers staying in view, leaving it and coming back, as x = 50 looks past
    // all three cubes.
    EXPECT_EQ(allocations, 0);
    // One from the warm-up at x = 0 and four from the zeros in the measured list make 5.
    for (VisibilityRecorder* recorder : recorders)
        EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), "willrender"), 5);
}

TEST_F(RenderTest, LayerDistanceAndEmptyTree)
{
    Mesh* mesh = MakeCube();
    m_Objects.push_back(mesh);
    Krelo::GameObject* go = MakeRendered(mesh, Vector3f(0, 0, -30));
    // A stored tree with no nodes, or children outside it, falls back to one root.
    std::vector<KDTreeNode> tree(1);
    tree[0].m_Children[0] = 7;
    m_Scene->SetKDTree(tree);
    m_Scene->SetKDTree(std::vector<KDTreeNode>());
    ASSERT_EQ(m_Scene->GetKDTree().size(), 1u);
    Renderer::UpdateAllRenderers();
    VisibilityRecorder* recorder = go->QueryComponent<VisibilityRecorder>();

    Krelo::Culler culler;
    float distances[32] = {};
    // The object is 40 units from the camera, at z = -30 against z = 10, so a limit of 20 must
    // drop it without any event. With the entry back at zero, the same object is seen.
    distances[0] = 20 - 100; // layer 0 culls at 20
    culler.Cull(Vector3f(0, 0, 10), CameraMatrix(0), ~0u, distances, nullptr, nullptr, false);
    EXPECT_TRUE(recorder->events.empty());
    std::fill(distances, distances + 32, 0.0f);
    culler.Cull(Vector3f(0, 0, 10), CameraMatrix(0), ~0u, distances, nullptr, nullptr, false);
    EXPECT_EQ(recorder->events.front(), "visible");
}

TEST_F(RenderTest, KDTreePlacementAndNewRendererDefaults)
{
    std::vector<KDTreeNode> tree(3);
    tree[0].m_Children[0] = 1;
    tree[0].m_Children[1] = 2;
    // The children cover x from -10 to 0 and from 0 to 10. A box at x = -5 with half size 1 fits
    // wholly in the first, while one at the origin reaches from -1 to 1, fits in neither and stays
    // at the root.
    tree[1].m_Bounds = AABB(Vector3f(-5, 0, 0), Vector3f(5, 5, 5));
    tree[2].m_Bounds = AABB(Vector3f(5, 0, 0), Vector3f(5, 5, 5));
    m_Scene->SetKDTree(tree);
    EXPECT_EQ(m_Scene->FindNode(AABB(Vector3f(-5, 0, 0), Vector3f(1, 1, 1)), 0), 1);
    EXPECT_EQ(m_Scene->FindNode(AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)), 0), 2);
    EXPECT_EQ(m_Scene->FindNode(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 0), 0) << "straddles both";

    Mesh* mesh = MakeCube();
    m_Objects.push_back(mesh);
    Renderer* renderer = MakeRendered(mesh, Vector3f(0, 0, 0))->QueryComponent<Renderer>();
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->GetLightmapIndexInt(), -1);
    // Index 255 logs an error and reads back as -1, the same as a new renderer without a lightmap.
    renderer->SetLightmapIndexInt(255);
    EXPECT_EQ(renderer->GetLightmapIndexInt(), -1);
    EXPECT_EQ(Errors(), std::vector<std::string>({"Lightmap index must be less than 256"}));
}
