// Cooking of triangle and convex meshes into the kit's cooked form, and kit meshes read back from it.

#include "Platform/PhysicsKit/PhysicsMesh.h"

#include "Platform/PhysicsKit/KitBullet.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kit
{
namespace
{
// Each magic is the first word of its cooked form and is checked before anything else is read, so
// a convex stream handed to CreateTriangleMesh is refused instead of being misread.
unsigned const kTriangleMagic = 0x4D54524B; // "KRTM"
unsigned const kConvexMagic = 0x5643524B;   // "KRCV"
// Larger counts are not a mesh a stream could hold.
unsigned const kMaxCount = 1u << 24;

// Returns nothing, so callers pair it with their result through the comma operator, as in "return
// SetReason(...), false". A null reason means the caller wants no text.
void SetReason(std::string* reason, char const* text)
{
    if (reason != nullptr)
        *reason = text;
}

// The stride is in bytes, so points may sit inside larger vertex records. Does no range check:
// index must be below numVertices, which CheckDesc establishes for triangle indices.
Vector3f PointOf(MeshDesc const& desc, unsigned index)
{
    float const* p = reinterpret_cast<float const*>(static_cast<unsigned char const*>(desc.points) +
                                                    size_t(index) * desc.pointStrideBytes);
    return Vector3f(p[0], p[1], p[2]);
}

// Copied bytewise, so the index data needs no particular alignment.
void TriangleOf(MeshDesc const& desc, unsigned triangle, unsigned out[3])
{
    std::memcpy(out, static_cast<unsigned char const*>(desc.triangles) + size_t(triangle) * desc.triangleStrideBytes,
                3 * sizeof(unsigned));
}

// The description's own consistency: counts, strides, index range, finite points.
bool CheckDesc(MeshDesc const& desc, std::string* reason)
{
    if (desc.numVertices == 0 || desc.numTriangles == 0 || desc.points == nullptr || desc.triangles == nullptr)
        return SetReason(reason, "the mesh has no points or no triangles"), false;
    // The cap also keeps later narrowing in range: 2^24 triangles give 50,331,648 indices, or
    // 201,326,592 bytes, which fits both int and unsigned.
    if (desc.numVertices > kMaxCount || desc.numTriangles > kMaxCount)
        return SetReason(reason, "the mesh has too many points or triangles"), false;
    if (desc.pointStrideBytes < 3 * sizeof(float) || desc.triangleStrideBytes < 3 * sizeof(unsigned))
        return SetReason(reason, "the mesh's strides are smaller than a point or a triangle"), false;
    for (unsigned i = 0; i < desc.numVertices; ++i)
    {
        Vector3f const p = PointOf(desc, i);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return SetReason(reason, "the mesh has a point that is not finite"), false;
    }
    // Must pass before the cooking functions look up corners, since they feed these indices to
    // PointOf unchecked.
    for (unsigned t = 0; t < desc.numTriangles; ++t)
    {
        unsigned tri[3];
        TriangleOf(desc, t, tri);
        if (tri[0] >= desc.numVertices || tri[1] >= desc.numVertices || tri[2] >= desc.numVertices)
            return SetReason(reason, "the mesh has a triangle index beyond its points"), false;
    }
    return true;
}

// Compares the squared cross product with the longer of the two edges from a, so the test does not
// depend on the mesh's size. With perpendicular edges of 1 and h, the triangle is dropped once h
// is about 1e-6; with 1000 and h, once h is about 1e-3. The negated comparison also drops
// triangles whose products come out as NaN.
bool IsDegenerate(Vector3f const& a, Vector3f const& b, Vector3f const& c)
{
    Vector3f const n = Cross(b - a, c - a);
    float const scale = std::max(SqrMagnitude(b - a), SqrMagnitude(c - a));
    return !(SqrMagnitude(n) > 1e-12f * scale * scale);
}

// Zero passes here; callers reject the counts that are too small for their own kind of mesh.
bool ReadCount(Stream& stream, unsigned& count, std::string* reason)
{
    if (!stream.ReadBuffer(&count, sizeof count))
        return SetReason(reason, "the cooked mesh ends early"), false;
    if (count > kMaxCount)
        return SetReason(reason, "the cooked mesh has a count out of range"), false;
    return true;
}

// Reads count values into out, which grows by a bounded piece per read: a stored count beyond what the
// stream holds costs one piece, not an array of that count, before the read fails. False when the
// stream ends first.
template <class T> bool ReadValues(Stream& stream, std::vector<T>& out, size_t count)
{
    // A piece is 65,536 values: a count of 150,000 is read as 65,536, 65,536 and 18,928. On
    // failure out keeps what was read so far, and the callers discard it.
    size_t const kPiece = size_t(1) << 16;
    out.clear();
    while (out.size() < count)
    {
        size_t const at = out.size();
        size_t const length = std::min(kPiece, count - at);
        out.resize(at + length);
        if (!stream.ReadBuffer(out.data() + at, unsigned(length * sizeof(T))))
            return false;
    }
    return true;
}

// Volume of the hull: tetrahedra from the centre of its points over each face's fan.
float HullVolume(btConvexHullComputer const& hull)
{
    if (hull.vertices.size() < 4)
        return 0.0f;
    btVector3 centre(0, 0, 0);
    for (int i = 0; i < hull.vertices.size(); ++i)
        centre += hull.vertices[i];
    centre /= float(hull.vertices.size());
    // Summed in double so that many small tetrahedra are not lost against a large running total.
    double volume = 0.0;
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        btConvexHullComputer::Edge const* first = &hull.edges[hull.faces[f]];
        btVector3 const a = hull.vertices[first->getSourceVertex()] - centre;
        // The fan starts at a, the source of the first edge, and ends at the edge that leads back
        // to a. A face 0-1-2-3 gives the triangles 0-1-2 and 0-2-3.
        btConvexHullComputer::Edge const* edge = first->getNextEdgeOfFace();
        while (edge->getTargetVertex() != first->getSourceVertex())
        {
            btVector3 const b = hull.vertices[edge->getSourceVertex()] - centre;
            btVector3 const c = hull.vertices[edge->getTargetVertex()] - centre;
            // The centre lies inside a convex hull, so the tetrahedra do not overlap and their
            // sizes simply add up; the absolute value makes the winding of the faces irrelevant.
            volume += std::fabs(double(a.dot(b.cross(c)))) / 6.0;
            edge = edge->getNextEdgeOfFace();
        }
    }
    return float(volume);
}
// The bounds the triangle shape would find for itself on construction, in one pass instead of its six
// (one per axis and side, each over every triangle): per axis the first corner, in triangle order, with the
// largest coordinate and the first with the smallest, its coordinate kept as it is (the sign of a zero
// too), widened by the shape's construction-time margin of 0. False, leaving the search to the shape, when
// a coordinate is so large that the shape's search would leave a triangle out.
bool ConstructionBounds(std::vector<float> const& points, std::vector<int> const& indices, btVector3& lowest, btVector3& highest)
{
    float const kSearchedRange = 1e17f;
    float low[3], high[3];
    bool first = true;
    // Walks the indices, not the points, so a point that no triangle uses does not widen the
    // bounds.
    for (int index : indices)
    {
        float const* point = &points[size_t(index) * 3];
        for (int axis = 0; axis < 3; ++axis)
        {
            float const value = point[axis];
            // Written as a negation so that NaN fails as well.
            if (!(std::fabs(value) < kSearchedRange))
                return false;
            // The strict comparisons keep the first of equal corners, which matters for 0 and -0,
            // as they compare equal.
            if (first || value > high[axis])
                high[axis] = value;
            if (first || value < low[axis])
                low[axis] = value;
        }
        first = false;
    }
    if (first)
        return false;
    float const margin = 0.0f;
    highest.setValue(high[0] + margin, high[1] + margin, high[2] + margin);
    lowest.setValue(low[0] - margin, low[1] - margin, low[2] - margin);
    return true;
}
} // namespace

// Checks and filters everything before the first write, so a refused mesh leaves the stream
// untouched. The layout is magic, flags, point count, triangle count, points, indices;
// CreateTriangleMesh reads it in that same order, so the two must change together.
bool CookTriangleMesh(MeshDesc const& desc, Stream& stream, std::string* reason)
{
    if (!CheckDesc(desc, reason))
        return false;
    bool const flip = (desc.flags & kMeshFlipNormals) != 0;
    std::vector<unsigned> kept;
    kept.reserve(size_t(desc.numTriangles) * 3);
    for (unsigned t = 0; t < desc.numTriangles; ++t)
    {
        unsigned tri[3];
        TriangleOf(desc, t, tri);
        if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2] ||
            IsDegenerate(PointOf(desc, tri[0]), PointOf(desc, tri[1]), PointOf(desc, tri[2])))
            continue;
        kept.push_back(tri[0]);
        // Swapping the last two corners reverses the winding and so the normal: 0, 1, 2 becomes 0,
        // 2, 1.
        kept.push_back(flip ? tri[2] : tri[1]);
        kept.push_back(flip ? tri[1] : tri[2]);
    }
    if (kept.empty())
        return SetReason(reason, "the mesh has only degenerate triangles"), false;

    // The flags are stored as given although the flip is already in the indices, so a reader must
    // not turn the triangles again.
    stream.StoreDword(kTriangleMagic).StoreDword(desc.flags).StoreDword(desc.numVertices);
    stream.StoreDword(unsigned(kept.size() / 3));
    // Points left without a triangle are written too, because the kept indices still count from
    // the original array.
    for (unsigned i = 0; i < desc.numVertices; ++i)
    {
        Vector3f const p = PointOf(desc, i);
        stream.StoreFloat(p.x).StoreFloat(p.y).StoreFloat(p.z);
    }
    stream.StoreBuffer(kept.data(), unsigned(kept.size() * sizeof(unsigned)));
    return true;
}

// Stores only the hull's corners and its volume, not its faces. The volume is worked out here,
// while the faces are at hand, so that loading need not rebuild the hull.
bool CookConvexMesh(MeshDesc const& desc, Stream& stream, std::string* reason)
{
    if (!CheckDesc(desc, reason))
        return false;
    // The hull of the points that triangles use.
    std::vector<float> used;
    // Marks points already taken, so one shared by several triangles enters the hull's input once.
    std::vector<bool> seen(desc.numVertices, false);
    for (unsigned t = 0; t < desc.numTriangles; ++t)
    {
        unsigned tri[3];
        TriangleOf(desc, t, tri);
        for (unsigned index : tri)
            if (!seen[index])
            {
                seen[index] = true;
                Vector3f const p = PointOf(desc, index);
                used.insert(used.end(), {p.x, p.y, p.z});
            }
    }
    btConvexHullComputer hull;
    hull.compute(used.data(), 3 * sizeof(float), int(used.size() / 3), 0.0f, 0.0f);
    if (hull.vertices.size() < 4)
        return SetReason(reason, "the mesh's convex hull is flat or empty"), false;
    float const volume = HullVolume(hull);
    // Points in one plane can still yield four or more hull vertices, so the volume is tested as
    // well; the negation refuses NaN too.
    if (!(volume > 0.0f))
        return SetReason(reason, "the mesh's convex hull is flat or empty"), false;

    stream.StoreDword(kConvexMagic).StoreDword(unsigned(hull.vertices.size())).StoreFloat(volume);
    for (int i = 0; i < hull.vertices.size(); ++i)
        stream.StoreFloat(hull.vertices[i].x()).StoreFloat(hull.vertices[i].y()).StoreFloat(hull.vertices[i].z());
    return true;
}

// Defaulted here, where the Bullet headers are included, so the types the mesh holds are complete
// when they are destroyed.
TriangleMesh::~TriangleMesh() = default;

// Checks the values again instead of relying on the cooking, since Bullet would follow a bad index
// straight out of the arrays. A failure at any stage returns null, and the half-filled mesh goes
// with its shared pointer.
std::shared_ptr<TriangleMesh> CreateTriangleMesh(Stream& stream, std::string* reason)
{
    unsigned magic = 0, flags = 0, vertices = 0, triangles = 0;
    if (!stream.ReadBuffer(&magic, sizeof magic) || magic != kTriangleMagic)
        return SetReason(reason, "the bytes are not a cooked triangle mesh"), nullptr;
    if (!stream.ReadBuffer(&flags, sizeof flags))
        return SetReason(reason, "the cooked mesh ends early"), nullptr;
    if (!ReadCount(stream, vertices, reason) || !ReadCount(stream, triangles, reason))
        return nullptr;
    if (vertices == 0 || triangles == 0)
        return SetReason(reason, "the cooked mesh is empty"), nullptr;
    std::shared_ptr<TriangleMesh> mesh(new TriangleMesh());
    mesh->m_Flags = flags;
    if (!ReadValues(stream, mesh->m_Points, size_t(vertices) * 3) ||
        !ReadValues(stream, mesh->m_Indices, size_t(triangles) * 3))
        return SetReason(reason, "the cooked mesh ends early"), nullptr;
    for (float value : mesh->m_Points)
        if (!std::isfinite(value))
            return SetReason(reason, "the cooked mesh has a point that is not finite"), nullptr;
    // Indices are written as unsigned and read as int, so a stored value with the top bit set
    // shows up as negative.
    for (int index : mesh->m_Indices)
        if (index < 0 || unsigned(index) >= vertices)
            return SetReason(reason, "the cooked mesh has a triangle index beyond its points"), nullptr;
    // Bullet keeps pointers into m_Points and m_Indices and copies neither, so from here on the
    // vectors must not be resized and must outlive m_Arrays.
    mesh->m_Arrays.reset(new btTriangleIndexVertexArray(int(triangles), mesh->m_Indices.data(), 3 * sizeof(int),
                                                        int(vertices), mesh->m_Points.data(), 3 * sizeof(float)));
    btVector3 lowest, highest;
    // Has to come before the shape is made, because its constructor is what asks for the bounds.
    // When no bounds are found, the shape searches for them itself.
    if (ConstructionBounds(mesh->m_Points, mesh->m_Indices, lowest, highest))
        mesh->m_Arrays->setPremadeAabb(lowest, highest);
    // The shape builds its tree now, with quantized bounds, and goes on reading triangles through
    // m_Arrays, which must therefore outlive it.
    mesh->m_Bvh.reset(new btBvhTriangleMeshShape(mesh->m_Arrays.get(), true, true));
    return mesh;
}

std::shared_ptr<ConvexMesh> CreateConvexMesh(Stream& stream, std::string* reason)
{
    unsigned magic = 0, count = 0;
    float volume = 0.0f;
    if (!stream.ReadBuffer(&magic, sizeof magic) || magic != kConvexMagic)
        return SetReason(reason, "the bytes are not a cooked convex mesh"), nullptr;
    if (!ReadCount(stream, count, reason))
        return nullptr;
    // The count is tested first, so the volume is read only for a possible solid. NaN needs the
    // finite test, as it would slip past the comparison with zero.
    if (count < 4 || !stream.ReadBuffer(&volume, sizeof volume) || !std::isfinite(volume) || volume < 0.0f)
        return SetReason(reason, "the cooked convex mesh is flat, empty or ends early"), nullptr;
    std::vector<float> values;
    if (!ReadValues(stream, values, size_t(count) * 3))
        return SetReason(reason, "the cooked mesh ends early"), nullptr;
    std::shared_ptr<ConvexMesh> mesh(new ConvexMesh());
    mesh->m_Volume = volume;
    mesh->m_Points.reserve(count);
    // ReadValues delivered exactly three values per point, so i + 2 stays inside the array.
    for (size_t i = 0; i < values.size(); i += 3)
    {
        if (!std::isfinite(values[i]) || !std::isfinite(values[i + 1]) || !std::isfinite(values[i + 2]))
            return SetReason(reason, "the cooked mesh has a point that is not finite"), nullptr;
        mesh->m_Points.push_back(Vector3f(values[i], values[i + 1], values[i + 2]));
    }
    return mesh;
}
} // namespace kit
