// Mesh collision data: the kit mesh description of a Mesh's collision triangles, cooking, and the cache of
// shared kit meshes on the Mesh.

#include "Runtime/Dynamics/MeshCollisionData.h"

#include "Runtime/Dynamics/MemoryStream.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <string>
#include <vector>

namespace
{
// Turns a Mesh's collision triangles into kit meshes in two steps: cook into a MemoryStream, then
// create the kit mesh from that stream. Unscaled results stay in this cache, which hangs on the
// Mesh, and there are two ways to fill it. GetSharedKitMesh runs both steps on the first request,
// while CookMeshAtLoad leaves streams here in its threaded call and turns them into kit meshes in
// a later unthreaded one. Scaled meshes bypass the cache: CreateTriangleMesh hands them straight
// to the caller.
class KitMeshCache : public MeshCollisionCache
{
public:
    // Each slot is a whole KitMesh, but only the member of its own kind is filled, so a slot tests
    // false until that kind exists.
    KitMesh triangles;
    KitMesh convex;
    // Cooked at load, not yet made into kit meshes.
    std::unique_ptr<MemoryStream> triangleStream;
    std::unique_ptr<MemoryStream> convexStream;
};

// The cast gives null both for no cache and for one of another class; either way a new cache is
// set. The raw pointer is taken before the move, because made is null afterwards.
KitMeshCache& CacheOf(Mesh& mesh)
{
    KitMeshCache* cache = dynamic_cast<KitMeshCache*>(mesh.GetCollisionCache());
    if (cache == nullptr)
    {
        std::unique_ptr<KitMeshCache> made(new KitMeshCache());
        cache = made.get();
        mesh.SetCollisionCache(std::move(made));
    }
    return *cache;
}

Matrix4x4f Identity()
{
    Matrix4x4f identity;
    identity.SetIdentity();
    return identity;
}

void MeshCookError(Mesh& mesh, std::string const& reason)
{
    ErrorStringObject(Format("Mesh '%s' cannot be used for collision: %s.", mesh.GetName().c_str(), reason.c_str()).c_str(),
                      &mesh);
}
} // namespace

// The stream is written only by the cook at the end, so a mesh refused by the checks leaves it
// untouched.
bool CreateTriangleMeshStream(Mesh& mesh, bool convex, Matrix4x4f const& matrix, TransformType type,
                              MemoryStream& stream)
{
    // 1. Collision triangles and vertices, checked against the mesh's own data.
    std::vector<UInt32> const& indices = mesh.GetCollisionTriangles();
    std::vector<Vector3f> const& vertices = mesh.GetVertices();
    int const vertexCount = mesh.GetCollisionVertexCount();
    if (indices.size() < 3 || vertexCount <= 0)
        return false;
    if (size_t(vertexCount) > vertices.size())
    {
        MeshCookError(mesh, Format("its collision vertex count %d exceeds its %zu vertices", vertexCount,
                                   vertices.size()));
        return false;
    }
    // The division by 3 below would silently drop a remainder: 7 indices would pass as 2
    // triangles.
    if (indices.size() % 3 != 0)
    {
        MeshCookError(mesh, Format("its %zu collision indices are not whole triangles", indices.size()));
        return false;
    }

    // 2. Points: scaled by the matrix's 3x3 part when the type has scale; translation never applies.
    std::vector<Vector3f> scaled;
    // Both scaled and twoTriangles are declared outside their branches because the description
    // only points at them and they must live until the cook.
    Vector3f const* points = vertices.data();
    if ((type & (kUniformScaleTransform | kNonUniformScaleTransform)) != 0)
    {
        scaled.resize(size_t(vertexCount));
        TransformPoints3x3(matrix, vertices.data(), scaled.data(), vertexCount);
        points = scaled.data();
    }

    // 3.-4. The description; a single triangle goes to the cooker twice.
    UInt32 twoTriangles[6];
    kit::MeshDesc desc;
    desc.numVertices = unsigned(vertexCount);
    desc.numTriangles = unsigned(indices.size() / 3);
    desc.points = points;
    desc.triangles = indices.data();
    // Indices 5, 7, 9 become 5, 7, 9, 5, 7, 9 with a count of 2.
    if (desc.numTriangles == 1)
    {
        for (int i = 0; i < 6; ++i)
            twoTriangles[i] = indices[size_t(i % 3)];
        desc.triangles = twoTriangles;
        desc.numTriangles = 2;
    }
    // Mirroring reverses the winding of the triangles, so the normals have to be flipped back.
    bool const negative = (type & kNegativeScaleTransform) != 0;

    // 5.-6. Cook the kind asked for.
    std::string reason;
    bool cooked;
    if (convex)
    {
        desc.flags = kit::kMeshComputeConvex | (negative ? kit::kMeshFlipNormals : 0);
        cooked = kit::CookConvexMesh(desc, stream, &reason);
    }
    else
    {
        desc.flags = negative ? kit::kMeshFlipNormals : 0;
        cooked = kit::CookTriangleMesh(desc, stream, &reason);
    }
    if (!cooked)
        MeshCookError(mesh, reason);
    return cooked;
}

// The stream starts with no capacity and grows as the cooker stores. Its read position is still 0
// after the cook, so the create step needs no rewind.
KitMesh CreateTriangleMesh(Mesh& mesh, bool convex, Matrix4x4f const& matrix, TransformType type)
{
    KitMesh result;
    MemoryStream stream(nullptr, 0);
    if (!CreateTriangleMeshStream(mesh, convex, matrix, type, stream))
        return result;
    std::string reason;
    if (convex)
        result.convex = kit::CreateConvexMesh(stream, &reason);
    else
        result.triangles = kit::CreateTriangleMesh(stream, &reason);
    // A failed cook has already been logged and returned above; this reports only a failed create.
    if (!result)
        MeshCookError(mesh, reason);
    return result;
}

// Only the slot is looked at, not a stream still waiting from load. The returned copy shares
// ownership, so the kit mesh outlives the cache while a collider holds it.
KitMesh GetSharedKitMesh(Mesh& mesh, bool convex)
{
    KitMeshCache& cache = CacheOf(mesh);
    KitMesh& slot = convex ? cache.convex : cache.triangles;
    if (!slot)
        slot = CreateTriangleMesh(mesh, convex, Identity(), kNoScaleTransform);
    return slot;
}

// Does not go through CacheOf, so that merely asking attaches no cache to the mesh.
KitMesh GetCachedKitMesh(Mesh& mesh, bool convex)
{
    KitMeshCache* cache = dynamic_cast<KitMeshCache*>(mesh.GetCollisionCache());
    if (cache == nullptr)
        return KitMesh();
    return convex ? cache->convex : cache->triangles;
}

void CookMeshAtLoad(Mesh& mesh, bool threaded)
{
    KitMeshCache& cache = CacheOf(mesh);
    // Triangles take the first turn and test bit 4, convex the second and tests bit 2: flags of 6
    // cook both, flags of 4 only triangles.
    for (bool convex : {false, true})
    {
        std::unique_ptr<MemoryStream>& stream = convex ? cache.convexStream : cache.triangleStream;
        if (threaded)
        {
            // 1. Threaded step: the kinds the flags ask for, cooked without scale into streams.
            if ((mesh.GetMeshUsageFlags() & (convex ? 2 : 4)) == 0)
                continue;
            // A failed cook drops its stream, and the later pass then skips that kind.
            stream.reset(new MemoryStream(nullptr, 0));
            if (!CreateTriangleMeshStream(mesh, convex, Identity(), kNoScaleTransform, *stream))
                stream.reset();
            continue;
        }
        // 2. Awake after it: each stream becomes the cached kit mesh and goes.
        if (stream == nullptr)
            continue;
        std::string reason;
        KitMesh& slot = convex ? cache.convex : cache.triangles;
        if (convex)
            slot.convex = kit::CreateConvexMesh(*stream, &reason);
        else
            slot.triangles = kit::CreateTriangleMesh(*stream, &reason);
        if (!slot)
            MeshCookError(mesh, reason);
        // The stream goes even when the create failed. The empty slot then lets GetSharedKitMesh
        // cook again on request.
        stream.reset();
    }
}
