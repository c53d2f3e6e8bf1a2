// Mesh collision data and mesh colliders on the real kit: cooking and its refusals, sharing of unscaled
// kit meshes, private meshes of scaled colliders, the mesh's deletion, and bodies on triangle and convex
// meshes.
//
// Sections (each marked "[SECTION] name" below):
//   The fixture
//   Cooking and its refusals
//   Sharing, rebuilding and the mesh's life
//   Bodies on meshes
//   Queries, contacts and hits

#include "Platform/PhysicsKit/BoxTriangleContact.h"
#include "Platform/PhysicsKit/PhysicsActor.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/MemoryStream.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/MeshCollisionData.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Math/MathConstants.h"
#include "tests/Dynamics/DynamicsTestSupport.h"
#include "tools/kdata/Kdata.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// [SECTION] The fixture

namespace
{
class MeshColliderTest : public PhysicsTest
{
protected:
    Mesh& MakeMesh(std::vector<Vector3f> const& vertices, std::vector<UInt32> const& indices)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        m_Made.insert(m_Made.begin(), mesh->GetInstanceID()); // outlives the colliders of the test
        mesh->SetVertices(vertices.data(), vertices.size());
        if (!indices.empty())
            mesh->SetTriangles(indices.data(), indices.size(), 0, false);
        return *mesh;
    }
    // A closed box of half size h around the origin, 8 points and 12 triangles.
    Mesh& MakeBoxMesh(float h)
    {
        std::vector<Vector3f> v;
        for (int i = 0; i < 8; ++i)
            v.push_back(Vector3f((i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h));
        std::vector<UInt32> t = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        return MakeMesh(v, t);
    }
    MeshCollider& AddMeshCollider(Krelo::GameObject& gameObject, Mesh& mesh, bool convex)
    {
        MeshCollider& collider = AddTo<MeshCollider>(gameObject);
        collider.SetConvex(convex);
        collider.SetSharedMesh(&mesh);
        return collider;
    }
};

// [SECTION] Cooking and its refusals

TEST_F(MeshColliderTest, CookingScalesPointsWithoutTranslationAndFlipsNegativeScale)
{
    Mesh& mesh = MakeMesh({Vector3f(1, 2, 3), Vector3f(0, 0, 0), Vector3f(0, 1, 0)}, {0, 1, 2});
    Matrix4x4f matrix;
    matrix.SetTRS(Vector3f(10, 20, 30), Quaternionf(0, 0, 0, 1), Vector3f(2, 1, 1));
    struct Case
    {
        TransformType type;
        Vector3f first;
        int second; // the second index of the first cooked triangle
    };
    Case const cases[] = {
        {kNoScaleTransform, Vector3f(1, 2, 3), 1},
        {kNonUniformScaleTransform, Vector3f(2, 2, 3), 1},
        {TransformType(kNonUniformScaleTransform | kNegativeScaleTransform), Vector3f(2, 2, 3), 2},
    };
    for (Case const& c : cases)
    {
        MemoryStream stream(nullptr, 0);
        ASSERT_TRUE(CreateTriangleMeshStream(mesh, false, matrix, c.type, stream));
        std::string reason;
        std::shared_ptr<kit::TriangleMesh> cooked = kit::CreateTriangleMesh(stream, &reason);
        ASSERT_NE(nullptr, cooked) << reason;
        EXPECT_EQ(c.first, Vector3f(cooked->GetPoints()[0], cooked->GetPoints()[1], cooked->GetPoints()[2]));
        // A single triangle is cooked as two identical ones.
        ASSERT_EQ(2u, cooked->GetTriangleCount());
        EXPECT_EQ(c.second, cooked->GetIndices()[1]);
        EXPECT_EQ(cooked->GetIndices()[1], cooked->GetIndices()[4]);
    }
}

TEST(MeshCooking, RefusesUnusableMeshesWithAReason)
{
    float const points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0};
    float const nanPoints[] = {0, 0, 0, 1, 0, 0, 0, std::nanf(""), 0};
    unsigned const beyond[] = {0, 1, 7};
    unsigned const repeated[] = {0, 0, 1};
    unsigned const collinear[] = {0, 1, 3};
    unsigned const fine[] = {0, 1, 2};
    struct Case
    {
        float const* points;
        unsigned vertices;
        unsigned const* triangles;
        unsigned count;
        char const* reason;
    };
    Case const cases[] = {
        {points, 4, beyond, 1, "index beyond its points"},
        {points, 4, repeated, 1, "only degenerate triangles"},
        {points, 4, collinear, 1, "only degenerate triangles"},
        {nanPoints, 3, fine, 1, "not finite"},
        {points, 0, fine, 1, "no points or no triangles"},
        {points, 4, fine, 0, "no points or no triangles"},
    };
    for (Case const& c : cases)
    {
        kit::MeshDesc desc;
        desc.numVertices = c.vertices;
        desc.numTriangles = c.count;
        desc.points = c.points;
        desc.triangles = c.triangles;
        MemoryStream stream(nullptr, 0);
        std::string reason;
        EXPECT_FALSE(kit::CookTriangleMesh(desc, stream, &reason)) << c.reason;
        EXPECT_NE(std::string::npos, reason.find(c.reason)) << reason;
        EXPECT_EQ(0u, stream.GetWritePosition());
    }
    // A flat set of points has no convex hull of volume.
    kit::MeshDesc flat;
    flat.numVertices = 3;
    flat.numTriangles = 1;
    flat.points = points;
    flat.triangles = fine;
    MemoryStream stream(nullptr, 0);
    std::string reason;
    EXPECT_FALSE(kit::CookConvexMesh(flat, stream, &reason));
    EXPECT_NE(std::string::npos, reason.find("flat")) << reason;
}

namespace
{
bool SameBits(btVector3 const& a, btVector3 const& b)
{
    return std::memcmp(&a[0], &b[0], 3 * sizeof(float)) == 0;
}

// Whether two quantized trees hold the same nodes and subtrees, bit for bit.
bool SameTree(btOptimizedBvh& a, btOptimizedBvh& b)
{
    QuantizedNodeArray& nodesA = a.getQuantizedNodeArray();
    QuantizedNodeArray& nodesB = b.getQuantizedNodeArray();
    BvhSubtreeInfoArray& subtreesA = a.getSubtreeInfoArray();
    BvhSubtreeInfoArray& subtreesB = b.getSubtreeInfoArray();
    if (!a.isQuantized() || !b.isQuantized() || nodesA.size() != nodesB.size() || subtreesA.size() != subtreesB.size())
        return false;
    for (int i = 0; i < nodesA.size(); ++i)
        if (std::memcmp(&nodesA[i], &nodesB[i], sizeof(btQuantizedBvhNode)) != 0)
            return false;
    for (int i = 0; i < subtreesA.size(); ++i)
        if (subtreesA[i].m_rootNodeIndex != subtreesB[i].m_rootNodeIndex || subtreesA[i].m_subtreeSize != subtreesB[i].m_subtreeSize ||
            std::memcmp(subtreesA[i].m_quantizedAabbMin, subtreesB[i].m_quantizedAabbMin, sizeof subtreesA[i].m_quantizedAabbMin) != 0 ||
            std::memcmp(subtreesA[i].m_quantizedAabbMax, subtreesB[i].m_quantizedAabbMax, sizeof subtreesA[i].m_quantizedAabbMax) != 0)
            return false;
    return true;
}
} // namespace

// A kit mesh's shape gets its bounds from the mesh in one pass: the same bounds, to the sign of a zero, and
// the same tree as the shape finds and builds by itself (which the physics' results follow); coordinates
// too large for the shape's own search leave the search to it.
TEST(MeshCooking, TriangleShapesGetTheBoundsAndTreeTheShapeItselfWouldMake)
{
    float const z = 0.0f, n = -0.0f;
    struct Case
    {
        char const* name;
        std::vector<float> points;
        std::vector<unsigned> triangles;
        bool boundsGiven;
    };
    std::vector<Case> cases = {
        {"a ramp", {0, 0, 0, 2, 0, 0, 0, 1, 3, 2, 1, 3}, {0, 1, 2, 1, 3, 2}, true},
        // The first corner at each extreme is a negative zero, a positive one follows (and the other way).
        {"signed zeros at the extremes", {n, 1, z, -1, n, 2, z, z, n, -2, 3, 1, n, 2, n}, {0, 1, 2, 2, 3, 4, 4, 1, 2}, true},
        // The far point is only in a degenerate triangle, which cooking leaves out.
        {"a point outside every kept triangle", {0, 0, 0, 1, 0, 0, 0, 1, 0, 100, 100, 100}, {0, 1, 2, 3, 3, 0}, true},
        {"coordinates beyond the shape's search", {5e17f, 0, 0, 5e17f, 1e9f, 0, 5e17f, 0, 1e9f}, {0, 1, 2}, false},
    };
    // A 24 x 24 grid of uneven heights: a tree several levels deep.
    Case grid{"an uneven grid", {}, {}, true};
    unsigned seed = 12345;
    for (int i = 0; i < 25; ++i)
        for (int j = 0; j < 25; ++j)
        {
            seed = seed * 1103515245u + 12345u;
            grid.points.insert(grid.points.end(), {float(i) * 0.7f, float(seed >> 16) / 9000.0f - 3.0f, float(j) * -1.3f});
        }
    for (unsigned i = 0; i < 24; ++i)
        for (unsigned j = 0; j < 24; ++j)
        {
            unsigned const a = i * 25 + j, b = a + 1, c = a + 25, d = c + 1;
            grid.triangles.insert(grid.triangles.end(), {a, b, c, b, d, c});
        }
    cases.push_back(grid);

    for (Case const& c : cases)
    {
        kit::MeshDesc desc;
        desc.numVertices = unsigned(c.points.size() / 3);
        desc.numTriangles = unsigned(c.triangles.size() / 3);
        desc.points = c.points.data();
        desc.triangles = c.triangles.data();
        MemoryStream stream(nullptr, 0);
        ASSERT_TRUE(kit::CookTriangleMesh(desc, stream, nullptr)) << c.name;
        std::string reason;
        std::shared_ptr<kit::TriangleMesh> mesh = kit::CreateTriangleMesh(stream, &reason);
        ASSERT_NE(nullptr, mesh) << c.name << ": " << reason;
        btBvhTriangleMeshShape& shape = mesh->GetBvh();
        EXPECT_EQ(c.boundsGiven, shape.getMeshInterface()->hasPremadeAabb()) << c.name;

        // The shape over the same arrays, finding its bounds itself.
        std::vector<float> points = mesh->GetPoints();
        std::vector<int> indices = mesh->GetIndices();
        btTriangleIndexVertexArray arrays(int(mesh->GetTriangleCount()), indices.data(), 3 * sizeof(int), int(mesh->GetVertexCount()),
                                          points.data(), 3 * sizeof(float));
        btBvhTriangleMeshShape own(&arrays, true, true);
        ASSERT_FALSE(arrays.hasPremadeAabb());
        EXPECT_TRUE(SameBits(own.getLocalAabbMin(), shape.getLocalAabbMin())) << c.name;
        EXPECT_TRUE(SameBits(own.getLocalAabbMax(), shape.getLocalAabbMax())) << c.name;
        EXPECT_TRUE(SameTree(*own.getOptimizedBvh(), *shape.getOptimizedBvh())) << c.name;
    }
}

TEST(MeshCooking, TruncatedOrForeignCookedBytesAreRefused)
{
    float const points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    unsigned const triangles[] = {0, 1, 2, 0, 1, 3, 0, 2, 3, 1, 2, 3};
    kit::MeshDesc desc;
    desc.numVertices = 4;
    desc.numTriangles = 4;
    desc.points = points;
    desc.triangles = triangles;
    MemoryStream triangleBytes(nullptr, 0), convexBytes(nullptr, 0);
    ASSERT_TRUE(kit::CookTriangleMesh(desc, triangleBytes, nullptr));
    ASSERT_TRUE(kit::CookConvexMesh(desc, convexBytes, nullptr));
    std::vector<unsigned char> const whole(triangleBytes.GetBuffer(),
                                           triangleBytes.GetBuffer() + triangleBytes.GetWritePosition());
    // Every cut of the bytes is refused, never read beyond.
    for (size_t cut = 0; cut < whole.size(); ++cut)
    {
        std::vector<unsigned char> part(whole.begin(), whole.begin() + long(cut));
        MemoryStream stream(part.data(), unsigned(part.size()));
        std::string reason;
        EXPECT_EQ(nullptr, kit::CreateTriangleMesh(stream, &reason)) << cut;
        EXPECT_FALSE(reason.empty());
    }
    // An index past the points in stored bytes.
    std::vector<unsigned char> bad = whole;
    unsigned const huge = 1000;
    std::memcpy(bad.data() + bad.size() - 4, &huge, 4);
    MemoryStream badStream(bad.data(), unsigned(bad.size()));
    std::string reason;
    EXPECT_EQ(nullptr, kit::CreateTriangleMesh(badStream, &reason));
    EXPECT_NE(std::string::npos, reason.find("beyond")) << reason;
    // Each kind refuses the other's bytes; its own reads back.
    EXPECT_EQ(nullptr, kit::CreateConvexMesh(triangleBytes, &reason));
    EXPECT_EQ(nullptr, kit::CreateTriangleMesh(convexBytes, &reason));
    MemoryStream again(convexBytes.GetBuffer() ? const_cast<unsigned char*>(convexBytes.GetBuffer()) : nullptr,
                       convexBytes.GetWritePosition());
    std::shared_ptr<kit::ConvexMesh> convex = kit::CreateConvexMesh(again, &reason);
    ASSERT_NE(nullptr, convex) << reason;
    EXPECT_EQ(4u, convex->GetPoints().size());
    EXPECT_NEAR(1.0f / 6.0f, convex->GetVolume(), 1e-5f);
}

namespace
{
// A stream over stored bytes that keeps the longest read asked of it.
class MeasuredStream : public kit::Stream
{
public:
    explicit MeasuredStream(std::vector<unsigned char>& bytes) : m_Bytes(bytes.data(), unsigned(bytes.size())) {}
    bool ReadBuffer(void* destination, unsigned length) override
    {
        m_Longest = std::max(m_Longest, length);
        return m_Bytes.ReadBuffer(destination, length);
    }
    kit::Stream& StoreBuffer(void const* source, unsigned length) override
    {
        m_Bytes.StoreBuffer(source, length);
        return *this;
    }
    unsigned Longest() const { return m_Longest; }

private:
    MemoryStream m_Bytes;
    unsigned m_Longest = 0;
};
} // namespace

// Cooked headers whose counts (up to 2^24 points and triangles) lie beyond the bytes after them are
// refused as ending early, without first making arrays of those counts (hundreds of megabytes for a
// few bytes of input).
TEST(MeshCooking, CountsBeyondTheCookedBytesAreRefusedWithoutArraysOfThatSize)
{
    struct Case
    {
        char const* name;
        std::vector<unsigned> header;
        bool convex;
    };
    float const one = 1.0f;
    unsigned oneBits;
    std::memcpy(&oneBits, &one, 4);
    unsigned const most = 1u << 24;
    Case const cases[] = {
        {"triangles, most points", {0x4D54524B, 0, most, 2}, false},
        {"triangles, most triangles", {0x4D54524B, 0, 3, most}, false},
        {"convex, most points", {0x5643524B, most, oneBits}, true},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes(c.header.size() * 4 + 4096, 0);
        std::memcpy(bytes.data(), c.header.data(), c.header.size() * 4);
        MeasuredStream stream(bytes);
        std::string reason;
        EXPECT_FALSE(c.convex ? bool(kit::CreateConvexMesh(stream, &reason)) : bool(kit::CreateTriangleMesh(stream, &reason)));
        EXPECT_NE(std::string::npos, reason.find("ends early")) << reason;
        EXPECT_LE(stream.Longest(), 1u << 20);
    }
}

// [SECTION] Sharing, rebuilding and the mesh's life

TEST_F(MeshColliderTest, UnscaledCollidersShareTheMeshsKitMeshAndScaledOnesCookTheirOwn)
{
    Mesh& mesh = MakeBoxMesh(0.5f);
    Krelo::GameObject& a = Make("A", Vector3f(0, 0, 0));
    Krelo::GameObject& b = Make("B", Vector3f(5, 0, 0));
    MeshCollider& first = AddMeshCollider(a, mesh, false);
    MeshCollider& second = AddMeshCollider(b, mesh, false);
    ASSERT_NE(nullptr, first.GetShape());
    ASSERT_NE(nullptr, second.GetShape());
    EXPECT_TRUE(first.UsesSharedMesh());
    EXPECT_EQ(first.GetShape()->GetTriangleMesh(), second.GetShape()->GetTriangleMesh());
    std::weak_ptr<kit::TriangleMesh> const shared = first.GetShape()->GetTriangleMesh();

    // Scaled: a private mesh with the scale in its points; back to unscaled: the shared one again.
    b.QueryComponent<Transform>()->SetLocalScale(Vector3f(2, 2, 2));
    ASSERT_NE(nullptr, second.GetShape());
    EXPECT_FALSE(second.UsesSharedMesh());
    std::weak_ptr<kit::TriangleMesh> const own = second.GetShape()->GetTriangleMesh();
    EXPECT_NE(shared.lock(), own.lock());
    EXPECT_EQ(1.0f, std::fabs(own.lock()->GetPoints()[0]));
    b.QueryComponent<Transform>()->SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_TRUE(second.UsesSharedMesh());
    EXPECT_TRUE(own.expired()); // the private mesh went with its shape
    EXPECT_EQ(shared.lock(), second.GetShape()->GetTriangleMesh());

    // A destroyed collider leaves the shared mesh to the others.
    Destroy(&first);
    EXPECT_FALSE(shared.expired());
    EXPECT_NE(nullptr, GetSharedKitMesh(mesh, false).triangles);
}

TEST_F(MeshColliderTest, ConvexToggleRebuildsOnlyOnChange)
{
    Mesh& mesh = MakeBoxMesh(0.5f);
    Krelo::GameObject& thing = Make("Thing", Vector3f(0, 0, 0));
    MeshCollider& collider = AddMeshCollider(thing, mesh, false);
    kit::Shape* const before = collider.GetShape();
    ASSERT_NE(nullptr, before);
    EXPECT_EQ(kit::kShapeMesh, before->GetType());
    collider.SetConvex(false);
    EXPECT_EQ(before, collider.GetShape());
    collider.SetConvex(true);
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(kit::kShapeConvex, collider.GetShape()->GetType());
    EXPECT_EQ(8u, collider.GetShape()->GetConvexMesh()->GetPoints().size());
    collider.SetSmoothSphereCollisions(true);
    EXPECT_EQ(unsigned(kit::kMeshSmoothSphereCollisions), collider.GetShape()->GetMeshFlags());
}

TEST_F(MeshColliderTest, MeshesWithoutUsableTrianglesGiveNoShapeAndSayWhy)
{
    struct Case
    {
        char const* name;
        std::vector<Vector3f> vertices;
        std::vector<UInt32> indices;
        char const* message;
    };
    Case const cases[] = {
        {"empty", {}, {}, "has no collision triangles"},
        {"degenerate", {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)}, {0, 1, 2}, "only degenerate"},
    };
    for (Case const& c : cases)
    {
        Mesh& mesh = MakeMesh(c.vertices, c.indices);
        Krelo::GameObject& thing = Make(c.name, Vector3f(0, 0, 0));
        LogRecorder log;
        MeshCollider& collider = AddMeshCollider(thing, mesh, false);
        EXPECT_EQ(nullptr, collider.GetShape()) << c.name;
        EXPECT_FALSE(collider.GetKitMesh()) << c.name;
        EXPECT_TRUE(LoggedErrorContaining(log, c.message)) << c.name;
    }
    // One triangle is enough.
    Mesh& one = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1)}, {0, 1, 2});
    EXPECT_NE(nullptr, AddMeshCollider(Make("One", Vector3f(0, 0, 0)), one, false).GetShape());
}

TEST_F(MeshColliderTest, DestroyingTheMeshRemovesTheShapeAndANewMeshMakesOne)
{
    Mesh& mesh = MakeBoxMesh(0.5f);
    Krelo::GameObject& thing = Make("Thing", Vector3f(0, 0, 0));
    thing.QueryComponent<Transform>()->SetLocalScale(Vector3f(3, 1, 1)); // a private mesh as well
    MeshCollider& collider = AddMeshCollider(thing, mesh, false);
    ASSERT_NE(nullptr, collider.GetShape());
    std::weak_ptr<kit::TriangleMesh> const own = collider.GetShape()->GetTriangleMesh();
    int const shapes = GetDynamicsScene()->GetNbStaticShapes();
    m_Made.erase(std::find(m_Made.begin(), m_Made.end(), mesh.GetInstanceID()));
    Destroy(&mesh);
    EXPECT_EQ(nullptr, collider.GetShape());
    EXPECT_TRUE(own.expired());
    EXPECT_EQ(shapes - 1, GetDynamicsScene()->GetNbStaticShapes());
    collider.SetSharedMesh(&MakeBoxMesh(1.0f));
    EXPECT_NE(nullptr, collider.GetShape());
}

TEST_F(MeshColliderTest, EditingTheMeshLeavesTheLiveShape)
{
    Mesh& mesh = MakeBoxMesh(0.5f);
    MeshCollider& collider = AddMeshCollider(Make("Thing", Vector3f(0, 0, 0)), mesh, false);
    ASSERT_NE(nullptr, collider.GetShape());
    std::vector<Vector3f> moved(mesh.GetVertices());
    for (Vector3f& v : moved)
        v = v * 4.0f;
    mesh.SetVertices(moved.data(), moved.size());
    Vector3f min, max;
    collider.GetShape()->GetWorldBounds(min, max);
    EXPECT_LT(max.x, 0.6f);
}

TEST_F(MeshColliderTest, TrianglesOnASimulatedBodyAreRefusedAndOnAKinematicOneAccepted)
{
    Mesh& mesh = MakeBoxMesh(0.5f);
    Krelo::GameObject& moving = Make("Moving", Vector3f(0, 5, 0));
    MakeBody(moving);
    LogRecorder log;
    MeshCollider& refused = AddMeshCollider(moving, mesh, false);
    EXPECT_EQ(nullptr, refused.GetShape());
    EXPECT_TRUE(LoggedErrorContaining(log, "non-kinematic Rigidbody"));
    refused.SetConvex(true);
    refused.SetSharedMesh(&mesh);
    EXPECT_NE(nullptr, refused.GetShape());

    Krelo::GameObject& kinematic = Make("Kinematic", Vector3f(5, 5, 0));
    MakeBody(kinematic).SetIsKinematic(true);
    EXPECT_NE(nullptr, AddMeshCollider(kinematic, mesh, false).GetShape());
}

TEST_F(MeshColliderTest, MeshColliderResetTakesTheMeshFilterMesh)
{
    Mesh& mesh = MakeBoxMesh(0.5f);
    Krelo::GameObject& thing = Make("Thing", Vector3f(0, 0, 0));
    AddTo<MeshFilter>(thing).SetSharedMesh(&mesh);
    MeshCollider& collider = AddTo<MeshCollider>(thing);
    EXPECT_EQ(PPtr<Mesh>(&mesh), collider.GetSharedMesh());
    EXPECT_NE(nullptr, collider.GetShape());
    EXPECT_FALSE(collider.GetConvex());
}

TEST_F(MeshColliderTest, UsageFlagsCookAtLoadAfterAThreadedStepOnly)
{
    Mesh::SetLoadCooking(&CookMeshAtLoad);
    struct Case
    {
        int flags;
        bool threaded;
        bool triangles;
        bool convex;
    };
    Case const cases[] = {{0, true, false, false}, {4, true, true, false}, {2, true, false, true},
                          {6, true, true, true},   {6, false, false, false}};
    for (Case const& c : cases)
    {
        Mesh& mesh = MakeBoxMesh(0.5f);
        mesh.SetMeshUsageFlags(c.flags);
        if (c.threaded)
            mesh.AwakeFromLoadThreaded();
        mesh.AwakeFromLoad(c.threaded ? kDidLoadThreaded : kDidLoadFromDisk);
        KitMesh const triangles = GetCachedKitMesh(mesh, false);
        KitMesh const convex = GetCachedKitMesh(mesh, true);
        EXPECT_EQ(c.triangles, triangles.triangles != nullptr) << c.flags << " " << c.threaded;
        EXPECT_EQ(c.convex, convex.convex != nullptr) << c.flags << " " << c.threaded;
        // An unscaled collider shares what was cooked at load.
        if (c.convex)
        {
            Krelo::GameObject& thing = Make("Thing", Vector3f(0, 0, 0));
            MeshCollider& collider = AddTo<MeshCollider>(thing);
            collider.SetConvex(true);
            collider.SetSharedMesh(PPtr<Mesh>(&mesh));
            EXPECT_EQ(convex.convex, collider.GetKitMesh().convex);
            Destroy(&thing);
        }
    }
}

// [SECTION] Bodies on meshes

TEST_F(MeshColliderTest, ABallRollsDownATriangleRampInContactAndWithTheSpeedEnergyAllows)
{
    // A 30 degree ramp falling 5 units over its length, then level ground at its foot.
    float const drop = 5.0f;
    float const run = drop * std::sqrt(3.0f);
    Mesh& ramp = MakeMesh({Vector3f(-3, drop, 0), Vector3f(3, drop, 0), Vector3f(-3, 0, run), Vector3f(3, 0, run),
                           Vector3f(-3, 0, run + 30), Vector3f(3, 0, run + 30)},
                          {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5});
    AddMeshCollider(Make("Ramp", Vector3f(0, 0, 0)), ramp, false);
    float const radius = 0.5f;
    Vector3f const normal = NormalizeSafe(Vector3f(0, run, drop));
    Vector3f const down = NormalizeSafe(Vector3f(0, -drop, run));
    Krelo::GameObject& ball = Make("Ball", Vector3f(0, drop, 0) + normal * radius + down * 0.3f);
    Rigidbody& body = MakeBody(ball);
    AddSphere(ball, radius);
    body.SetAngularDrag(0.0f);
    body.SetMaxAngularVelocity(100.0f); // the default of 7 would cap the rolling speed at 3.5
    Transform& transform = *ball.QueryComponent<Transform>();
    float const startHeight = transform.GetPosition().y;
    float worstGap = 0.0f;
    int steps = 0;
    while (transform.GetPosition().z < run - 0.3f && steps < 500)
    {
        Step(1);
        ++steps;
        Vector3f const p = transform.GetPosition() - Vector3f(0, drop, 0);
        worstGap = std::max(worstGap, Dot(p, normal) - radius);
    }
    ASSERT_LT(steps, 500) << "the ball never reached the foot of the ramp";
    EXPECT_LT(worstGap, 0.05f) << "the ball left the ramp";
    float const fallen = startHeight - transform.GetPosition().y;
    float const rolling = std::sqrt(2.0f * 9.81f * fallen / 1.4f); // a solid ball rolling without slip
    float const speed = Magnitude(body.GetVelocity());
    EXPECT_LE(speed, std::sqrt(2.0f * 9.81f * fallen) * 1.01f);
    EXPECT_GT(speed, 0.9f * rolling);
}

TEST_F(MeshColliderTest, AConvexMeshBodyTumblesAndComesToRest)
{
    MakeGround(0.0f);
    Mesh& mesh = MakeBoxMesh(0.5f);
    Krelo::GameObject& thing = Make("Tumbler", Vector3f(0, 2, 0));
    Rigidbody& body = MakeBody(thing);
    AddMeshCollider(thing, mesh, true);
    body.SetAngularVelocity(Vector3f(3, 0, 2));
    body.SetVelocity(Vector3f(1, 0, 0));
    Step(20);
    EXPECT_GT(Magnitude(body.GetAngularVelocity()), 0.5f);
    Step(400);
    EXPECT_LT(Magnitude(body.GetVelocity()), 0.05f);
    EXPECT_LT(Magnitude(body.GetAngularVelocity()), 0.05f);
    // It lies on a face: the centre half the box above the ground, within the hull margin.
    EXPECT_NEAR(0.5f, thing.QueryComponent<Transform>()->GetPosition().y, 0.03f);
}

// Boxes dropped on triangle floors come to rest as on a solid floor: a pin-like box upright at its half
// height, level, asleep; one tipped past its balance falls on its side; one across a triangle's edge, or
// on a floor of triangles smaller than its foot, rests level at the same height.
TEST_F(MeshColliderTest, BoxesComeToRestOnTriangleFloorsWithoutSinkingOrTilting)
{
    struct Case
    {
        char const* name;
        float cell;        // the floor's triangles: squares of this side, each cut in two
        Vector3f at;       // where the box's centre starts
        float tilt;        // degrees about z at the start
        float restHeight;  // its centre's height at rest
        bool upright;
    };
    Vector3f const size(0.24f, 0.88f, 0.24f);
    Case const cases[] = {
        {"upright on a large triangle", 20.0f, Vector3f(-3.0f, 0.5f, 2.0f), 0.0f, 0.44f, true},
        {"across a triangle's edge", 2.0f, Vector3f(0.0f, 0.5f, 0.0f), 0.0f, 0.44f, true},
        {"on triangles smaller than its foot", 0.1f, Vector3f(0.03f, 0.5f, 0.02f), 0.0f, 0.44f, true},
        {"tipped past its balance", 2.0f, Vector3f(0.5f, 0.46f, 0.5f), 20.0f, 0.12f, false},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        int const cells = std::max(1, static_cast<int>(std::lround(8.0f / c.cell)));
        float const corner = -0.5f * cells * c.cell;
        std::vector<Vector3f> points;
        std::vector<UInt32> triangles;
        for (int j = 0; j <= cells; ++j)
            for (int i = 0; i <= cells; ++i)
                points.push_back(Vector3f(corner + i * c.cell, 0.0f, corner + j * c.cell));
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i)
            {
                UInt32 const a = UInt32(j * (cells + 1) + i), b = a + UInt32(cells + 1);
                triangles.insert(triangles.end(), {a, b, a + 1, a + 1, b, b + 1});
            }
        MeshCollider& floor = AddMeshCollider(Make("Floor", Vector3f(0, 0, 0)), MakeMesh(points, triangles), false);
        Krelo::GameObject& box = Make("Pin", c.at);
        Transform& transform = *box.QueryComponent<Transform>();
        transform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), c.tilt * MathConstants::kPI / 180.0f));
        Rigidbody& body = MakeBody(box);
        AddBox(box, size);
        // The landing's first step may overlap by what a step falls; after it the box keeps its height.
        float lowest = 10.0f;
        for (int step = 0; step < 250; ++step)
        {
            Step(1);
            if (step >= 60)
                lowest = std::min(lowest, transform.GetPosition().y);
        }
        Vector3f const up = transform.GetRotation() * Vector3f(0, 1, 0);
        EXPECT_NEAR(c.restHeight, transform.GetPosition().y, 0.01f);
        EXPECT_GT(lowest, c.restHeight - 0.005f) << "it sank into the floor";
        EXPECT_NEAR(c.upright ? 1.0f : 0.0f, std::fabs(up.y), 0.02f);
        EXPECT_LT(Magnitude(body.GetVelocity()), 0.02f);
        EXPECT_LT(Magnitude(body.GetAngularVelocity()), 0.05f);
        EXPECT_TRUE(body.IsSleeping());
        Destroy(&box);
        Destroy(&floor);
    }
}

// [SECTION] Queries, contacts and hits

// The contacts of a unit box (half size 0.5) with one triangle, each case with the points it must find:
// the feature the box touches, clipped to what the other covers.
TEST(BoxTriangleContacts, FindTheTouchingFeatureClippedToTheOther)
{
    struct Case
    {
        char const* name;
        btTransform box;
        btVector3 triangle[3];
        int points;
        btVector3 normal;       // from the triangle toward the box
        btScalar distance;      // of every point
        btScalar lowX, highX;   // the points' range in x
    };
    btScalar const threshold = 0.02f;
    btTransform const level(btQuaternion::getIdentity(), btVector3(0, 0.49f, 0));
    btTransform const turned(btQuaternion(btVector3(0, 0, 1), SIMD_PI / 4), btVector3(0, 0.7f, 0));
    btTransform const raised(btQuaternion::getIdentity(), btVector3(0, 0.55f, 0));
    Case const cases[] = {
        {"resting on a large triangle: its four bottom corners", level,
         {btVector3(-10, 0, -10), btVector3(-10, 0, 10), btVector3(10, 0, 0)}, 4, btVector3(0, 1, 0), -0.01f, -0.5f, 0.5f},
        {"half over the triangle's edge x = 0: the bottom face clipped there", level,
         {btVector3(0, 0, -10), btVector3(0, 0, 10), btVector3(10, 0, 0)}, 4, btVector3(0, 1, 0), -0.01f, 0.0f, 0.5f},
        {"over a small triangle: the triangle under its bottom face", level,
         {btVector3(-0.1f, 0, -0.1f), btVector3(-0.1f, 0, 0.1f), btVector3(0.2f, 0, 0)}, 3, btVector3(0, 1, 0), -0.01f, -0.1f, 0.2f},
        {"on one edge, turned 45 degrees: that edge's two ends", turned,
         {btVector3(-10, 0, -10), btVector3(-10, 0, 10), btVector3(10, 0, 0)}, 2, btVector3(0, 1, 0),
         0.7f - std::sqrt(0.5f), 0.0f, 0.0f},
        {"beyond the threshold: nothing", raised,
         {btVector3(-10, 0, -10), btVector3(-10, 0, 10), btVector3(10, 0, 0)}, 0, btVector3(0, 1, 0), 0.0f, 0.0f, 0.0f},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        kit::BoxTriangleContactPoint found[8];
        int const count = kit::FindBoxTriangleContacts(btVector3(0.5f, 0.5f, 0.5f), c.box, c.triangle, threshold, found);
        ASSERT_EQ(c.points, count);
        for (int i = 0; i < count; ++i)
        {
            EXPECT_NEAR(0.0f, (found[i].normal - c.normal).length(), 1e-4f);
            EXPECT_NEAR(c.distance, found[i].distance, 1e-4f);
            EXPECT_NEAR(0.0f, found[i].pointOnTriangle.y(), 1e-4f) << "a point off the triangle's plane";
            EXPECT_GE(found[i].pointOnTriangle.x(), c.lowX - 1e-4f);
            EXPECT_LE(found[i].pointOnTriangle.x(), c.highX + 1e-4f);
        }
        if (count > 1)
        {
            btScalar low = found[0].pointOnTriangle.x(), high = low;
            for (int i = 1; i < count; ++i)
            {
                low = std::min(low, found[i].pointOnTriangle.x());
                high = std::max(high, found[i].pointOnTriangle.x());
            }
            EXPECT_NEAR(c.lowX, low, 1e-4f);
            EXPECT_NEAR(c.highX, high, 1e-4f);
        }
    }
}

// A box against a triangle's edge across its side (neither face parallel): one point, on that edge.
TEST(BoxTriangleContacts, AnEdgeAcrossAnEdgeGivesTheirClosestPoints)
{
    // The box turned 45 degrees about x and z presents an edge downward and sideways; the triangle stands
    // upright in the plane z = 0 with its top edge along x just under the box's lowest edge.
    btTransform const box(btQuaternion(btVector3(1, 0, 0), SIMD_PI / 4), btVector3(0, 0.7f, 0));
    btVector3 const triangle[3] = {btVector3(0, 0, -1), btVector3(0, 0, 1), btVector3(0, -2, 0)};
    kit::BoxTriangleContactPoint found[8];
    // The box's lowest edge runs along x at height 0.7 - 0.5 * sqrt 2; the triangle's top edge along z at
    // 0: the two cross at the origin.
    int const count = kit::FindBoxTriangleContacts(btVector3(0.5f, 0.5f, 0.5f), box, triangle, 0.02f, found);
    ASSERT_EQ(1, count);
    EXPECT_NEAR(0.0f, found[0].pointOnTriangle.length(), 1e-4f);
    EXPECT_NEAR(0.7f - 0.5f * std::sqrt(2.0f), found[0].distance, 1e-4f);
    EXPECT_NEAR(1.0f, found[0].normal.y(), 1e-4f);
}

TEST_F(MeshColliderTest, QueriesHitTriangleMeshes)
{
    Mesh& mesh = MakeBoxMesh(1.0f);
    MeshCollider& collider = AddMeshCollider(Make("Block", Vector3f(0, 0, 0)), mesh, false);
    RaycastHit hit;
    Ray const ray(Vector3f(0, 5, 0), Vector3f(0, -1, 0));
    ASSERT_TRUE(Manager().Raycast(ray, 100.0f, hit, -1));
    EXPECT_EQ(&collider, hit.collider);
    EXPECT_NEAR(1.0f, hit.point.y, 1e-4f);
    EXPECT_TRUE(Manager().SphereTest(Vector3f(0, 1.2f, 0), 0.3f, -1));
    EXPECT_FALSE(Manager().SphereTest(Vector3f(0, 1.5f, 0), 0.3f, -1));
}
} // namespace

namespace
{
TEST_F(MeshColliderTest, ContactsOnTrianglesCombineTheShapesMaterials)
{
    // A box slides along a triangle floor: without friction it keeps its speed, with friction it stops.
    struct Case
    {
        float friction;
        bool keepsSpeed;
    };
    Case const cases[] = {{0.0f, true}, {1.0f, false}};
    for (Case const& c : cases)
    {
        Mesh& floor = MakeMesh({Vector3f(-50, 0, -50), Vector3f(50, 0, -50), Vector3f(-50, 0, 50),
                                Vector3f(50, 0, 50)},
                               {0, 2, 1, 1, 2, 3});
        PhysicMaterial& material = MakeMaterial(c.friction, 0.0f);
        MeshCollider& ground = AddMeshCollider(Make("Floor", Vector3f(0, 0, 0)), floor, false);
        ground.SetMaterial(&material);
        Krelo::GameObject& box = Make("Box", Vector3f(0, 0.5f, 0));
        Rigidbody& body = MakeBody(box);
        AddBox(box, Vector3f(1, 1, 1)).SetMaterial(&material);
        body.SetVelocity(Vector3f(3, 0, 0));
        Step(50);
        EXPECT_EQ(c.keepsSpeed, body.GetVelocity().x > 2.9f) << c.friction << ": " << body.GetVelocity().x;
        Destroy(&box);
        Destroy(&ground);
    }
}
} // namespace

namespace
{
TEST_F(MeshColliderTest, AMeshChildBesideABoxIsNamedByRaysTriggersAndContacts)
{
    // A kinematic body with a box collider and a child mesh collider: rays onto the child's top, a trigger
    // touching only the child and a ball landing on it all name the child.
    Krelo::GameObject& carrier = Make("Carrier", Vector3f(0, 0, 0));
    MakeBody(carrier).SetIsKinematic(true);
    BoxCollider& box = AddBox(carrier, Vector3f(1, 1, 1));
    Krelo::GameObject& top = Make("Top", Vector3f(0, 2, 0));
    top.QueryComponent<Transform>()->SetParent(carrier.QueryComponent<Transform>());
    MeshCollider& child = AddMeshCollider(top, MakeBoxMesh(0.5f), false);
    ASSERT_EQ(child.GetRigidbody(), box.GetRigidbody());
    for (Vector3f const at : {Vector3f(0.2f, 5, 0.2f), Vector3f(-0.2f, 5, 0.2f), Vector3f(0.2f, 5, -0.3f), Vector3f(-0.4f, 5, -0.1f)})
    {
        RaycastHit hit;
        ASSERT_TRUE(Manager().Raycast(Ray(at, Vector3f(0, -1, 0)), 10.0f, hit, -1));
        EXPECT_EQ(&child, hit.collider) << at.x << ", " << at.z;
        EXPECT_NEAR(2.5f, hit.point.y, 1e-4f);
        std::vector<RaycastHit> const& all = Manager().RaycastAll(Ray(at, Vector3f(0, -1, 0)), 10.0f, -1);
        std::vector<Collider*> hitColliders;
        for (RaycastHit const& h : all)
            hitColliders.push_back(h.collider);
        std::sort(hitColliders.begin(), hitColliders.end());
        std::vector<Collider*> expected = {&box, &child};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, hitColliders);
    }
    EXPECT_EQ(std::vector<Collider*>{&child}, Manager().OverlapSphere(Vector3f(0, 2.6f, 0), 0.2f, -1));

    Krelo::GameObject& sensor = Make("Sensor", Vector3f(0.3f, 2.6f, 0));
    AddSphere(sensor, 0.2f).SetIsTrigger(true);
    MessageProbe& sensed = AddProbe(sensor);
    Krelo::GameObject& ball = Make("Ball", Vector3f(-0.2f, 3.2f, 0));
    MakeBody(ball);
    AddSphere(ball, 0.3f);
    MessageProbe& landed = AddProbe(ball);
    Step(30);
    ASSERT_FALSE(sensed.received.empty());
    for (MessageProbe::Received const& r : sensed.received)
        EXPECT_EQ(child.GetInstanceID(), r.other) << r.message;
    // The collision names the body's first shape (the box); its contact points name the child.
    ASSERT_FALSE(landed.received.empty());
    size_t points = 0;
    for (MessageProbe::Received const& r : landed.received)
        for (ContactPoint const& point : r.contacts)
        {
            EXPECT_EQ(&child, point.otherCollider) << r.message;
            ++points;
        }
    EXPECT_GT(points, 0u);
    EXPECT_NEAR(2.8f, ball.QueryComponent<Transform>()->GetPosition().y, 0.05f);
}

TEST_F(MeshColliderTest, MeshHitsNameTheirFaceAndBarycentricPairAndGiveItsTextureCoordinate)
{
    // A quad whose texture coordinates follow x and z, as laid out and mirrored (a negative scale turns its
    // triangles), and the built-in cube.
    Mesh& quad = MakeMesh({Vector3f(-1, 0, -1), Vector3f(1, 0, -1), Vector3f(-1, 0, 1), Vector3f(1, 0, 1)}, {0, 2, 1, 1, 2, 3});
    Vector2f const layout[] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
    ASSERT_TRUE(quad.SetUV(layout, 4));
    MeshCollider& plain = AddMeshCollider(Make("Plain", Vector3f(0, 0, 0)), quad, false);
    Krelo::GameObject& mirroredHolder = Make("Mirrored", Vector3f(5, 0, 0));
    mirroredHolder.QueryComponent<Transform>()->SetLocalScale(Vector3f(-1, 1, 1));
    MeshCollider& mirrored = AddMeshCollider(mirroredHolder, quad, false);
    struct Case
    {
        MeshCollider* collider;
        Vector3f at;
        UInt32 face;
        Vector2f texcoord;
    };
    // Mirrored in x, the point (5.6, 0.2) lies over the quad's own (-0.6, 0.2).
    Case const cases[] = {{&plain, Vector3f(-0.5f, 0, -0.5f), 0, Vector2f(0.25f, 0.25f)},
                          {&plain, Vector3f(0.6f, 0, 0.2f), 1, Vector2f(0.8f, 0.6f)},
                          {&plain, Vector3f(0.1f, 0, -0.7f), 0, Vector2f(0.55f, 0.15f)},
                          {&mirrored, Vector3f(5.6f, 0, 0.2f), 0, Vector2f(0.2f, 0.6f)},
                          {&mirrored, Vector3f(4.2f, 0, 0.7f), 1, Vector2f(0.9f, 0.85f)}};
    for (Case const& c : cases)
    {
        RaycastHit hit;
        ASSERT_TRUE(Manager().Raycast(Ray(c.at + Vector3f(0, 1, 0), Vector3f(0, -1, 0)), 2.0f, hit, -1));
        EXPECT_EQ(c.collider, hit.collider);
        EXPECT_EQ(c.face, hit.faceID) << c.at.x << ", " << c.at.z;
        Vector2f const texcoord = CalculateRaycastTexcoord(hit.collider, hit.uv, hit.faceID, 0);
        EXPECT_NEAR(c.texcoord.x, texcoord.x, 1e-4f) << c.at.x << ", " << c.at.z;
        EXPECT_NEAR(c.texcoord.y, texcoord.y, 1e-4f) << c.at.x << ", " << c.at.z;
        RaycastHit own;
        ASSERT_TRUE(c.collider->Raycast(Ray(c.at + Vector3f(0, 1, 0), Vector3f(0, -1, 0)), 2.0f, own));
        EXPECT_EQ(hit.faceID, own.faceID);
        EXPECT_EQ(hit.uv, own.uv);
    }

    // The cube: the face hit holds the point, and its barycentric pair rebuilds it.
    Mesh* cube = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    m_Made.insert(m_Made.begin(), cube->GetInstanceID());
    kdata::BuildPrimitiveMesh(kdata::PrimitiveMesh::kCube, *cube);
    MeshCollider& box = AddMeshCollider(Make("Cube", Vector3f(0, 10, 0)), *cube, false);
    struct Side
    {
        Vector3f from, direction;
        int axis; // the face's axis; its corners all have that coordinate at +-0.5
    };
    Side const sides[] = {{Vector3f(0.1f, 12, 0.3f), Vector3f(0, -1, 0), 1}, {Vector3f(3, 10.2f, -0.1f), Vector3f(-1, 0, 0), 0},
                          {Vector3f(-0.3f, 9.8f, -3), Vector3f(0, 0, 1), 2}};
    std::vector<UInt32> faces;
    for (Side const& side : sides)
    {
        RaycastHit hit;
        ASSERT_TRUE(Manager().Raycast(Ray(side.from, side.direction), 10.0f, hit, -1));
        UInt32 corners[3];
        ASSERT_TRUE(cube->ExtractTriangle(hit.faceID, corners)) << hit.faceID;
        Vector3f const local = hit.point - Vector3f(0, 10, 0);
        Vector3f const* v = cube->GetVertices().data();
        Vector3f const rebuilt = v[corners[0]] * (1.0f - hit.uv.x - hit.uv.y) + v[corners[1]] * hit.uv.x + v[corners[2]] * hit.uv.y;
        EXPECT_NEAR(0.0f, Magnitude(rebuilt - local), 1e-4f) << side.axis;
        for (UInt32 corner : corners)
            EXPECT_NEAR(0.5f, std::fabs(v[corner][side.axis]), 1e-5f) << side.axis;
        EXPECT_GE(hit.uv.x, -1e-5f);
        EXPECT_GE(hit.uv.y, -1e-5f);
        EXPECT_LE(hit.uv.x + hit.uv.y, 1.0f + 1e-5f);
        faces.push_back(hit.faceID);
    }
    EXPECT_NE(faces[0], faces[1]);
    EXPECT_NE(faces[1], faces[2]);
    // Next to a corner of the top face the coordinate is nearly that corner's.
    RaycastHit nearCorner;
    ASSERT_TRUE(Manager().Raycast(Ray(Vector3f(0.499f, 12, 0.499f), Vector3f(0, -1, 0)), 10.0f, nearCorner, -1));
    UInt32 corners[3];
    ASSERT_TRUE(cube->ExtractTriangle(nearCorner.faceID, corners));
    Vector2f expected(0, 0);
    for (UInt32 corner : corners)
        if (Magnitude(cube->GetVertices()[corner] - Vector3f(0.5f, 0.5f, 0.5f)) < 1e-4f)
            expected = cube->GetUV()[corner];
    Vector2f const atCorner = CalculateRaycastTexcoord(&box, nearCorner.uv, nearCorner.faceID, 0);
    EXPECT_NEAR(expected.x, atCorner.x, 0.01f);
    EXPECT_NEAR(expected.y, atCorner.y, 0.01f);

    // No mesh face: (0, 0); the second set falls back on the first.
    BoxCollider& notMesh = AddBox(Make("Box", Vector3f(0, -20, 0)), Vector3f(1, 1, 1));
    EXPECT_EQ(Vector2f(0, 0), CalculateRaycastTexcoord(&notMesh, Vector2f(0.2f, 0.3f), 0, 0));
    EXPECT_EQ(Vector2f(0, 0), CalculateRaycastTexcoord(nullptr, Vector2f(0.2f, 0.3f), 0, 0));
    EXPECT_EQ(Vector2f(0, 0), CalculateRaycastTexcoord(&plain, Vector2f(0.2f, 0.3f), 2, 0));
    EXPECT_EQ(CalculateRaycastTexcoord(&plain, Vector2f(0.2f, 0.3f), 1, 0), CalculateRaycastTexcoord(&plain, Vector2f(0.2f, 0.3f), 1, 1));
}
} // namespace
