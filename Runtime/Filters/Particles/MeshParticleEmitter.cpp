// The mesh emitter: spawn points at vertices, on triangle lists and on strips, scaled by the
// transform's scale with normals turned by the inverse transpose.

#include "Runtime/Filters/Particles/MeshParticleEmitter.h"

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
Rand gMeshEmitterRand(1);

// Tries of a random strip triangle before a strip counts as having none usable.
const int kStripPicks = 64;

// The 16-bit indices of sub-mesh 0, bounds-checked against the index buffer.
class SubMeshIndices
{
public:
    SubMeshIndices(const Mesh& mesh)
    {
        const SubMesh& sub = mesh.GetSubMesh(0);
        const std::vector<UInt8>& buffer = mesh.GetIndexBuffer();
        m_Data = buffer.empty() || sub.firstByte >= buffer.size() ? nullptr : buffer.data() + sub.firstByte;
        const size_t available = m_Data != nullptr ? (buffer.size() - sub.firstByte) / 2 : 0;
        m_Count = sub.indexCount < available ? sub.indexCount : available;
    }
    size_t Count() const { return m_Count; }
    UInt32 operator[](size_t i) const
    {
        UInt16 value;
        std::memcpy(&value, m_Data + 2 * i, 2);
        return value;
    }

private:
    const UInt8* m_Data;
    size_t m_Count;
};

// The spawn frame shared by every particle of one call.
struct SpawnFrame
{
    const std::vector<Vector3f>* vertices;
    const std::vector<Tangent>* tangents; // null without a tangent-space channel
    Matrix4x4f scale;
    Matrix3x3f normalMatrix;
    Matrix3x3f rotation;
    Vector3f velocityOffset;
    Vector3f previous;
    Vector3f path;
    float dt;
};
} // namespace

Vector3f RandomBarycentricCoord(Rand& r)
{
    float u = r.GetFloat();
    float v = r.GetFloat();
    if (u + v > 1.0f)
    {
        u = 1.0f - u;
        v = 1.0f - v;
    }
    return Vector3f(u, v, 1.0f - u - v);
}

MeshParticleEmitter::MeshParticleEmitter(ObjectCreationMode mode)
    : ParticleEmitter(mode), m_InterpolateTriangles(false), m_Systematic(false), m_MinNormalVelocity(0.0f),
      m_MaxNormalVelocity(0.0f), m_SystematicIndex(0)
{
}

void MeshParticleEmitter::Reset()
{
    Super::Reset();
    m_InterpolateTriangles = false;
    m_Systematic = false;
    m_MinNormalVelocity = 0.0f;
    m_MaxNormalVelocity = 0.0f;
}

Rand& MeshParticleEmitter::GetRand()
{
    return gMeshEmitterRand;
}

void MeshParticleEmitter::SetMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    SetDirty();
}

namespace
{
// Sets up particle i at a point of the scaled mesh with the given (unnormalised) surface normal; the
// draws follow the life draw and the point's own draws.
void SetupAt(const SpawnFrame& frame, const MeshParticleEmitter& emitter, const Vector3f& point, const Vector3f* normal,
             Vector3f& position, Particle& p)
{
    const Vector3f scaled = frame.scale.MultiplyPoint3(point);
    const Vector3f n = normal != nullptr ? NormalizeFast(frame.normalMatrix.MultiplyVector3(*normal)) : Vector3f::zero;
    position = frame.previous;
    position += frame.velocityOffset * (frame.dt * (1.0f - gMeshEmitterRand.GetFloat()));
    position += frame.path * gMeshEmitterRand.GetFloat();
    position += frame.rotation.MultiplyVector3(scaled);
    const float s = gMeshEmitterRand.GetFloat();
    const float speed = emitter.m_MaxNormalVelocity * (1.0f - s) + emitter.m_MinNormalVelocity * s;
    p.velocity = frame.velocityOffset + n * speed;
    p.velocity += frame.rotation.MultiplyVector3(RandomPointInsideEllipsoid(gMeshEmitterRand, emitter.m_RndVelocity));
    p.color = ColorRGBA32(255, 255, 255, 255);
    const float z = gMeshEmitterRand.GetFloat();
    p.size = emitter.m_MaxSize * (1.0f - z) + emitter.m_MinSize * z;
}

// Sets up particle i on the triangle of the three indices; false when an index lies outside the mesh.
bool SetupOnTriangle(const SpawnFrame& frame, const MeshParticleEmitter& emitter, UInt32 i0, UInt32 i1, UInt32 i2,
                     Vector3f& position, Particle& p)
{
    const std::vector<Vector3f>& v = *frame.vertices;
    if (i0 >= v.size() || i1 >= v.size() || i2 >= v.size())
        return false;
    const Vector3f b = RandomBarycentricCoord(gMeshEmitterRand);
    const Vector3f point = v[i0] * b.x + v[i1] * b.y + v[i2] * b.z;
    if (frame.tangents == nullptr)
    {
        SetupAt(frame, emitter, point, nullptr, position, p);
        return true;
    }
    const std::vector<Tangent>& t = *frame.tangents;
    const Vector3f normal = t[i0].normal * b.x + t[i1].normal * b.y + t[i2].normal * b.z;
    SetupAt(frame, emitter, point, &normal, position, p);
    return true;
}

bool IsDegenerate(UInt32 a, UInt32 b, UInt32 c)
{
    return a == b || b == c || a == c;
}

// The last index k of a usable strip triangle, or 0 when none was found.
size_t PickStripTriangle(const SubMeshIndices& idx)
{
    const size_t c = idx.Count();
    for (int pick = 0; pick < kStripPicks; ++pick)
    {
        size_t k = size_t(RangedRandom(gMeshEmitterRand, 2, int(c)));
        if (!IsDegenerate(idx[k - 2], idx[k - 1], idx[k]))
            return k;
        k = size_t(RangedRandom(gMeshEmitterRand, 2, int(c)));
        while (k < c && IsDegenerate(idx[k - 2], idx[k - 1], idx[k]))
            ++k;
        if (k < c)
            return k;
    }
    return 0;
}
} // namespace

void MeshParticleEmitter::SetupParticles(ParticlePositions& positions, ParticleArray& particles,
                                         const Vector3f& velocityOffset, const Matrix3x3f& rotation, size_t firstIndex)
{
    // 1. A mesh with a non-empty first sub-mesh, in 16-bit indices. Slots that get no particle are given back.
    size_t done = firstIndex;
    Mesh* mesh = m_Mesh;
    if (mesh != nullptr && mesh->GetSubMeshCount() != 0 && mesh->GetSubMesh(0).indexCount != 0)
    {
        if (mesh->GetIndexSize() != 2)
            ErrorString("Mesh particle emitter requires 16 bit index buffers. Please use a mesh with fewer vertices.");
        else
            done = SetupOnMesh(*mesh, positions, particles, velocityOffset, rotation, firstIndex);
    }
    positions.resize(done);
    particles.resize(done);
}

size_t MeshParticleEmitter::SetupOnMesh(const Mesh& mesh, ParticlePositions& positions, ParticleArray& particles,
                                        const Vector3f& velocityOffset, const Matrix3x3f& rotation, size_t firstIndex)
{
    // 2. The spawn frame: scale, normal matrix, the emitter's path during the frame.
    SpawnFrame frame;
    frame.vertices = &mesh.GetVertices();
    const size_t n = frame.vertices->size();
    frame.tangents = mesh.GetTangentSpace().size() >= n && n != 0 ? &mesh.GetTangentSpace() : nullptr;
    Transform* transform = QueryComponent<Transform>();
    if (transform != nullptr)
        CalculateScaleOnlyTransform(*transform, frame.scale);
    else
        frame.scale.SetIdentity();
    frame.normalMatrix = rotation;
    frame.normalMatrix *= Matrix3x3f(frame.scale);
    frame.normalMatrix.InvertTranspose();
    frame.rotation = rotation;
    frame.velocityOffset = velocityOffset;
    frame.previous = m_PreviousEmitterPosition;
    frame.path = m_CurrentEmitterPosition - m_PreviousEmitterPosition;
    frame.dt = FrameDeltaTime();
    const SubMeshIndices idx(mesh);
    const bool strip = mesh.GetSubMesh(0).isTriStrip != 0;
    const size_t triangles = strip ? 0 : idx.Count() / 3;
    // 3. One particle after another in the chosen mode.
    for (size_t i = firstIndex; i < particles.size(); ++i)
    {
        Particle& p = particles[i];
        if (m_Systematic || !m_InterpolateTriangles)
        {
            // At a vertex: in index order, or at random (the vertex is drawn before the life).
            if (n == 0)
                return i;
            size_t k;
            if (m_Systematic)
            {
                if (m_SystematicIndex < 0 || size_t(m_SystematicIndex) >= n)
                    m_SystematicIndex = 0;
                k = size_t(m_SystematicIndex);
            }
            else
                k = size_t(RangedRandom(gMeshEmitterRand, 0, int(n)));
            p.energy = NewParticleTicks(gMeshEmitterRand, m_MaxEnergy, m_MinEnergy, frame.dt);
            SetupAt(frame, *this, (*frame.vertices)[k], frame.tangents != nullptr ? &(*frame.tangents)[k].normal : nullptr,
                    positions[i], p);
            if (m_Systematic)
                m_SystematicIndex = int(k + 1 == n ? 0 : k + 1);
        }
        else if (!strip)
        {
            // On a random triangle of the list, picked by index.
            if (triangles == 0)
                return i;
            p.energy = NewParticleTicks(gMeshEmitterRand, m_MaxEnergy, m_MinEnergy, frame.dt);
            const size_t t = size_t(RangedRandom(gMeshEmitterRand, 0, int(triangles)));
            if (!SetupOnTriangle(frame, *this, idx[3 * t], idx[3 * t + 1], idx[3 * t + 2], positions[i], p))
                return i;
        }
        else
        {
            // On a random usable triangle of the strip.
            if (idx.Count() < 3)
                return i;
            p.energy = NewParticleTicks(gMeshEmitterRand, m_MaxEnergy, m_MinEnergy, frame.dt);
            const size_t k = PickStripTriangle(idx);
            if (k == 0 || !SetupOnTriangle(frame, *this, idx[k - 2], idx[k - 1], idx[k], positions[i], p))
                return i;
        }
        m_PrivateInfo.bounds.Encapsulate(positions[i]);
    }
    return particles.size();
}

template <class TransferFunction>
void MeshParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_InterpolateTriangles, "m_InterpolateTriangles");
    transfer.Transfer(m_Systematic, "m_Systematic");
    transfer.Transfer(m_MinNormalVelocity, "m_MinNormalVelocity");
    transfer.Transfer(m_MaxNormalVelocity, "m_MaxNormalVelocity");
    transfer.Transfer(m_Mesh, "m_Mesh");
}

IMPLEMENT_CLASS(MeshParticleEmitter)
IMPLEMENT_OBJECT_SERIALIZE(MeshParticleEmitter)
