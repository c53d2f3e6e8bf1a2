#pragma once

// The emitter that spawns particles on the surface of a mesh: at its vertices (at random or one after
// another) or at random points of its triangles, pushed along the surface normal.

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"

class MeshParticleEmitter : public ParticleEmitter
{
public:
    REGISTER_DERIVED_CLASS(MeshParticleEmitter, ParticleEmitter)
    DECLARE_OBJECT_SERIALIZE()

    explicit MeshParticleEmitter(ObjectCreationMode mode);

    void Reset() override;

    // The generator shared by all mesh emitters (seed 1 at start).
    static Rand& GetRand();

    void SetMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetMesh() const { return m_Mesh; }
    int GetSystematicIndex() const { return m_SystematicIndex; }

    bool m_InterpolateTriangles;
    bool m_Systematic;
    float m_MinNormalVelocity;
    float m_MaxNormalVelocity;

protected:
    void SetupParticles(ParticlePositions& positions, ParticleArray& particles, const Vector3f& velocityOffset,
                        const Matrix3x3f& rotation, size_t firstIndex) override;

private:
    // Sets up particles firstIndex .. end on the mesh; the index past the last one set up.
    size_t SetupOnMesh(const Mesh& mesh, ParticlePositions& positions, ParticleArray& particles,
                       const Vector3f& velocityOffset, const Matrix3x3f& rotation, size_t firstIndex);

    PPtr<Mesh> m_Mesh;
    int m_SystematicIndex;
};

// Barycentric weights of a uniform random point of a triangle; two draws.
Vector3f RandomBarycentricCoord(Rand& r);
