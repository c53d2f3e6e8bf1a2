#pragma once

// Draws the particles of the emitter on its game object as one batch of textured quads built on the CPU
// in camera space: camera-facing squares (optionally depth-sorted), quads stretched along the velocity
// ahead of or behind the particle, flat and upright axis quads; quads scale and roll over the life by
// three curves, show texture-sheet frames over the life, and are limited to a share of the view.

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Particles/ParticleStruct.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Camera;
class ParticleEmitter;

enum ParticleRenderMode
{
    kModeFacing = 0,
    kModeStretchAhead = 1,
    kModeSortedFacing = 2,
    kModeStretchBehind = 3,
    kModeFlatXZ = 4,
    kModeUpright = 5
};

// One corner as the device's dynamic buffer takes it (position, normal, colour, texture coordinate).
struct ParticleVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(ParticleVertex) == 36, "particle vertices are 36 bytes");

// What the quads are built from: the particle space to camera matrix, the camera's velocity in particle
// space, its forward axis and the size limit factor (a quad is at most limit times its depth).
struct ParticleView
{
    Matrix4x4f particleToCamera;
    Vector3f cameraVelocity;
    Vector3f cameraForward;
    float sizeLimit;
};

// The texture-sheet animation: tiles across and down and the cycles over a life.
struct UVAnimation
{
    int xTile = 1;
    int yTile = 1;
    float cycles = 1.0f;

    DECLARE_SERIALIZE_NO_PPTR
    static char const* GetTypeString() { return "UVAnimation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class ParticleRenderer : public Renderer
{
public:
    REGISTER_DERIVED_CLASS(ParticleRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()

    explicit ParticleRenderer(ObjectCreationMode mode);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Activate() override;

    void Render(int subset) override;
    void GetWorldAABB(AABB& out) override;
    void GetLocalAABB(AABB& out) override;
    void UpdateRenderer() override;

    // The emitter's frame: the renderer takes part in the next renderer update.
    void UpdateParticleRenderer() { UpdateManagerState(true); }

    // The view of the camera for this renderer's particles.
    void CalculateView(const Camera& camera, ParticleView& view) const;
    // Writes four corners per particle of the emitter (sorting it first in the sorted mode); the number
    // of vertices written.
    size_t WriteQuads(const ParticleView& view, ParticleEmitter& emitter, ParticleVertex* out);

    // Tile frames from the sheet settings (none for a single tile).
    void GenerateUVFrames();
    void SetUVFrames(const Rectf* frames, int count);
    const std::vector<Rectf>& GetUVFrames() const { return m_UVFrames; }

    const AnimationCurve& GetWidthCurve() const { return m_WidthCurve; }
    const AnimationCurve& GetHeightCurve() const { return m_HeightCurve; }
    const AnimationCurve& GetRotationCurve() const { return m_RotationCurve; }
    void SetWidthCurve(const AnimationCurve& curve) { m_WidthCurve = curve; SetDirty(); }
    void SetHeightCurve(const AnimationCurve& curve) { m_HeightCurve = curve; SetDirty(); }
    void SetRotationCurve(const AnimationCurve& curve) { m_RotationCurve = curve; SetDirty(); }

    float m_CameraVelocityScale;
    int m_StretchParticles; // ParticleRenderMode; other values draw as kModeFacing
    float m_LengthScale;
    float m_VelocityScale;
    float m_MaxParticleSize;
    UVAnimation m_UVAnimation;

private:
    // The particles' box in their own space, grown by the largest size.
    bool CalculateParticleBounds(AABB& out) const;
    // That box in world or local space; an empty box at the origin without particles.
    void CalculateBounds(bool world, AABB& out) const;

    AnimationCurve m_HeightCurve;
    AnimationCurve m_WidthCurve;
    AnimationCurve m_RotationCurve;
    std::vector<Rectf> m_UVFrames;
};

