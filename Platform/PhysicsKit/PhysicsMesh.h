#pragma once

// Cooked kit meshes. Cooking turns a triangle list into the kit's cooked form in a byte stream: a triangle
// mesh (for exact collision with static and kinematic actors) or a convex mesh (the hull of the points, for
// any actor). Creating a kit mesh reads that form back, checks it as outside bytes, and builds the
// collision structure once; shapes hold their mesh by shared ownership, so a mesh lives as long as its last
// user, whatever the order of release.
//
// Cooked triangle mesh: magic "KRTM", flags, vertex count, triangle count, the points (3 floats each), the
// triangles (3 32-bit indices each). Cooked convex mesh: magic "KRCV", point count, volume, the hull
// points. All values are 32-bit, in the machine's byte order.

#include "Platform/PhysicsKit/KitTypes.h"
#include "Platform/PhysicsKit/PhysicsStream.h"

#include <memory>
#include <string>
#include <vector>

class btBvhTriangleMeshShape;
class btTriangleIndexVertexArray;

namespace kit
{
enum MeshFlags
{
    // Triangles wind the other way round: their normals flip.
    kMeshFlipNormals = 1,
    // Cook the convex hull of the points.
    kMeshComputeConvex = 4
};

// Shape mesh flags.
enum ShapeMeshFlags
{
    kMeshSmoothSphereCollisions = 1
};

struct MeshDesc
{
    unsigned numVertices = 0;
    unsigned numTriangles = 0;
    unsigned pointStrideBytes = 12;
    unsigned triangleStrideBytes = 12;
    void const* points = nullptr;    // numVertices points of 3 floats
    void const* triangles = nullptr; // numTriangles triples of 32-bit indices
    unsigned flags = 0;
};

// Cook into the stream; false, with the reason, for a description that holds no usable triangle (no
// points, an index beyond the points, nothing but degenerate triangles, a non-finite point) or whose hull
// is flat or empty. Degenerate triangles (repeated index, no area) are left out of a triangle mesh.
bool CookTriangleMesh(MeshDesc const& desc, Stream& stream, std::string* reason);
bool CookConvexMesh(MeshDesc const& desc, Stream& stream, std::string* reason);

class TriangleMesh
{
public:
    ~TriangleMesh();
    unsigned GetVertexCount() const { return unsigned(m_Points.size() / 3); }
    unsigned GetTriangleCount() const { return unsigned(m_Indices.size() / 3); }
    std::vector<float> const& GetPoints() const { return m_Points; }
    std::vector<int> const& GetIndices() const { return m_Indices; }
    // The cooking flags (MeshFlags): with kMeshFlipNormals each triangle's last two corners were swapped.
    unsigned GetFlags() const { return m_Flags; }
    btBvhTriangleMeshShape& GetBvh() const { return *m_Bvh; }

private:
    friend std::shared_ptr<TriangleMesh> CreateTriangleMesh(Stream&, std::string*);
    TriangleMesh() = default;
    unsigned m_Flags = 0;
    std::vector<float> m_Points;
    std::vector<int> m_Indices;
    std::unique_ptr<btTriangleIndexVertexArray> m_Arrays;
    std::unique_ptr<btBvhTriangleMeshShape> m_Bvh;
};

class ConvexMesh
{
public:
    std::vector<Vector3f> const& GetPoints() const { return m_Points; }
    float GetVolume() const { return m_Volume; }

private:
    friend std::shared_ptr<ConvexMesh> CreateConvexMesh(Stream&, std::string*);
    std::vector<Vector3f> m_Points;
    float m_Volume = 0.0f;
};

// Read a cooked mesh from the stream's read position; null, with the reason, for bytes that are not a
// whole cooked mesh of that kind.
std::shared_ptr<TriangleMesh> CreateTriangleMesh(Stream& stream, std::string* reason);
std::shared_ptr<ConvexMesh> CreateConvexMesh(Stream& stream, std::string* reason);
} // namespace kit
