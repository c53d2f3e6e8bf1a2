// The particle renderer: its stored form, bounds, the view set-up, the quads of each render mode with
// curves and texture frames, and the draw through the device's dynamic vertex buffer.

#include "Runtime/Filters/Particles/ParticleRenderer.h"

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Effects/LineBuilder.h"
#include "Runtime/Filters/Mesh/DrawUtil.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/VBO.h"
#include "Runtime/Math/MathConstants.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

#include <algorithm>
#include <cmath>

namespace
{
const unsigned kParticleChannels = 0xF; // position, normal, colour, texture coordinate

// A float as an int, saturating, with 0 for a non-number (stored settings may hold anything).
int SaturatedInt(float f)
{
    if (!(f == f))
        return 0;
    if (f >= 2147483520.0f)
        return 0x7FFFFF80;
    if (f <= -2147483520.0f)
        return -0x7FFFFF80;
    return int(f);
}

// A curve counts only with two keys or more.
bool HasCurve(const AnimationCurve& curve)
{
    return curve.GetKeyCount() > 1;
}

// The depth key of the sort: the third row of the view without translation.
float DepthKey(const Matrix4x4f& v, const Vector3f& p)
{
    return v.Get(2, 0) * p.x + v.Get(2, 1) * p.y + v.Get(2, 2) * p.z;
}

// Sorts the particles by their keys (ascending, equal keys in order) through a stable sort of their
// indices, then moves positions and records into that order (the emitter's own room kept).
void SortByIndex(const std::vector<float>& keys, ParticlePositions& positions, ParticleArray& particles)
{
    static std::vector<UInt32> order;
    static ParticlePositions sortedPositions;
    static ParticleArray sortedParticles;
    const size_t count = particles.size();
    order.resize(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = UInt32(i);
    std::stable_sort(order.begin(), order.end(), [&keys](UInt32 a, UInt32 b) { return keys[a] < keys[b]; });
    sortedPositions.resize(count);
    sortedParticles.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        sortedPositions[i] = positions[order[i]];
        sortedParticles[i] = particles[order[i]];
    }
    std::copy(sortedPositions.begin(), sortedPositions.end(), positions.begin());
    std::copy(sortedParticles.begin(), sortedParticles.end(), particles.begin());
}

// Sorts particles far to near on their keys, moving positions and records along; keys and scratch
// reused. The previous frame's order is almost sorted already and a gnome sort settles it in a pass or
// two; an order far from sorted (a system's first sorted frame, a turned camera: quadratic for a gnome
// sort, seconds for a full emitter) is handed to a stable sort of indices once the swaps pass a few per
// particle. Equal keys keep their order either way.
void SortBackToFront(const Matrix4x4f& view, ParticlePositions& positions, ParticleArray& particles)
{
    static std::vector<float> keys;
    const size_t count = particles.size();
    if (keys.size() < count)
        keys.resize(count);
    for (size_t i = 0; i < count; ++i)
        keys[i] = DepthKey(view, positions[i]);
    size_t swapsLeft = 8 * count;
    size_t j = 0;
    while (j + 1 < count)
    {
        if (keys[j] > keys[j + 1])
        {
            if (swapsLeft-- == 0)
            {
                SortByIndex(keys, positions, particles);
                return;
            }
            std::swap(keys[j], keys[j + 1]);
            std::swap(positions[j], positions[j + 1]);
            std::swap(particles[j], particles[j + 1]);
            j = j > 0 ? j - 1 : 1;
        }
        else
            ++j;
    }
}

// The corners' offsets along right and up for half sizes hw, hh rolled by the angle's cosine and sine.
void RolledCorners(float hw, float hh, float c, float s, Vector2f* o)
{
    o[0] = Vector2f(-hw * c + hh * s, hw * s + hh * c);
    o[1] = Vector2f(hw * c + hh * s, -hw * s + hh * c);
    o[2] = Vector2f(hw * c - hh * s, -hw * s - hh * c);
    o[3] = Vector2f(-hw * c - hh * s, hw * s - hh * c);
}

// The frames, their advance per tick of life and the starting frame.
struct FrameTable
{
    const Rectf* frames;
    UInt32 count;
    int base;
    float rate;
};

void WriteCorners(ParticleVertex* v, const Vector3f* q, const Particle& p, const FrameTable& table)
{
    Rectf r(0.0f, 0.0f, 1.0f, 1.0f);
    if (table.count > 0)
    {
        const UInt32 frame = UInt32(table.base - SaturatedInt(table.rate * float(p.energy)) - 1) % table.count;
        r = table.frames[frame];
    }
    ColorRGBA32 color = p.color;
    if (gGraphicsCaps.needsSwappedVertexColors)
        std::swap(color.r, color.b);
    const Vector2f uv[4] = {Vector2f(r.x, r.y + r.height), Vector2f(r.x + r.width, r.y + r.height),
                            Vector2f(r.x + r.width, r.y), Vector2f(r.x, r.y)};
    for (int i = 0; i < 4; ++i)
    {
        v[i].position = q[i];
        v[i].normal = Vector3f(0.0f, 0.0f, 1.0f);
        v[i].color = color;
        v[i].uv = uv[i];
    }
}
} // namespace

template <class TransferFunction>
void UVAnimation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(xTile, "x Tile", kSimpleEditorMask);
    transfer.Transfer(yTile, "y Tile", kSimpleEditorMask);
    transfer.Transfer(cycles, "cycles", kSimpleEditorMask);
}

ParticleRenderer::ParticleRenderer(ObjectCreationMode mode)
    : Renderer(mode), m_CameraVelocityScale(0.0f), m_StretchParticles(kModeFacing), m_LengthScale(2.0f),
      m_VelocityScale(0.0f), m_MaxParticleSize(0.25f)
{
    SetVisible(false);
}

void ParticleRenderer::Reset()
{
    Super::Reset();
    m_CameraVelocityScale = 0.0f;
    m_StretchParticles = kModeFacing;
    m_LengthScale = 2.0f;
    m_VelocityScale = 0.0f;
    m_MaxParticleSize = 0.25f;
    m_UVAnimation = UVAnimation();
}

void ParticleRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    GenerateUVFrames();
}

void ParticleRenderer::Activate()
{
    GenerateUVFrames();
    Super::Activate();
}

void ParticleRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    if (!(m_MaxParticleSize > 0.0f))
        m_MaxParticleSize = 0.0f;
    if (m_UVAnimation.xTile < 2)
        m_UVAnimation.xTile = 1;
    if (m_UVAnimation.yTile < 2)
        m_UVAnimation.yTile = 1;
    if (!(m_UVAnimation.cycles > 0.0f))
        m_UVAnimation.cycles = 0.0f;
}

void ParticleRenderer::GenerateUVFrames()
{
    m_UVAnimation.xTile = std::max(m_UVAnimation.xTile, 1);
    m_UVAnimation.yTile = std::max(m_UVAnimation.yTile, 1);
    const int x = m_UVAnimation.xTile;
    const int y = m_UVAnimation.yTile;
    // Stored tiles may be anything: the sheet is kept to what one draw of a full emitter can show.
    const SInt64 count = SInt64(x) * y;
    m_UVFrames.clear();
    if (count == 1 || count > 0x10000)
        return;
    m_UVFrames.resize(size_t(count));
    for (int i = 0; i < int(count); ++i)
    {
        const int row = i / x;
        const int column = i % x;
        m_UVFrames[size_t(i)] = Rectf(float(column) / x, 1.0f - 1.0f / y - float(row) / y, 1.0f / x, 1.0f / y);
    }
}

void ParticleRenderer::SetUVFrames(const Rectf* frames, int count)
{
    m_UVFrames.assign(frames, frames + std::max(count, 0));
}

void ParticleRenderer::UpdateRenderer()
{
    if (ParticleEmitter* emitter = QueryComponent<ParticleEmitter>())
    {
        // Only a change of visibility re-queues the renderer (it joins the scene on this update).
        const bool visible = emitter->GetParticleCount() != 0;
        if (visible != GetVisible())
            SetVisible(visible);
        if (visible)
            BoundsChanged();
    }
    else
        UpdateManagerState(false);
    Super::UpdateRenderer();
}

bool ParticleRenderer::CalculateParticleBounds(AABB& out) const
{
    const ParticleEmitter* emitter = QueryComponent<ParticleEmitter>();
    if (emitter == nullptr || emitter->GetParticleCount() == 0)
        return false;
    const PrivateParticleInfo& info = emitter->GetPrivateInfo();
    MinMaxAABB box = info.bounds;
    if (m_StretchParticles == kModeStretchBehind)
    {
        const ParticlePositions& positions = emitter->GetPositions();
        const ParticleArray& particles = emitter->GetParticles();
        for (size_t i = 0; i < particles.size(); ++i)
        {
            const Vector3f& v = particles[i].velocity;
            const float speed2 = SqrMagnitude(v);
            if (speed2 > 0.00001f)
                box.Encapsulate(positions[i] - v * (m_VelocityScale + m_LengthScale * particles[i].size / std::sqrt(speed2)));
        }
    }
    if (!(box.m_Min.x <= box.m_Max.x))
        return false;
    box.Expand(info.grownMaxSize * 0.5f);
    out.FromMinMaxAABB(box);
    return true;
}

void ParticleRenderer::GetWorldAABB(AABB& out)
{
    CalculateBounds(true, out);
}

void ParticleRenderer::GetLocalAABB(AABB& out)
{
    CalculateBounds(false, out);
}

void ParticleRenderer::CalculateBounds(bool world, AABB& out) const
{
    // The particles' box moves between the spaces by the transform's rotation and position (no scale).
    AABB box;
    if (!CalculateParticleBounds(box))
    {
        out = AABB(Vector3f::zero, Vector3f::zero);
        return;
    }
    Transform* transform = QueryComponent<Transform>();
    const bool particlesInWorld = QueryComponent<ParticleEmitter>()->GetPrivateInfo().worldSpace;
    if (world == particlesInWorld || transform == nullptr)
        out = box;
    else if (world)
        TransformAABB(box, transform->GetRotation(), transform->GetPosition(), out);
    else
        InverseTransformAABB(box, transform->GetRotation(), transform->GetPosition(), out);
}

void ParticleRenderer::CalculateView(const Camera& camera, ParticleView& view) const
{
    const ParticleEmitter* emitter = QueryComponent<ParticleEmitter>();
    Transform* transform = QueryComponent<Transform>();
    view.particleToCamera = camera.GetWorldToCameraMatrix();
    view.cameraVelocity = camera.GetVelocity();
    if (emitter != nullptr && !emitter->GetPrivateInfo().worldSpace && transform != nullptr)
    {
        view.particleToCamera *= transform->GetLocalToWorldMatrixNoScale();
        view.cameraVelocity = transform->InverseTransformDirection(view.cameraVelocity);
    }
    Transform* cameraTransform = camera.QueryComponent<Transform>();
    view.cameraForward = cameraTransform != nullptr ? cameraTransform->GetRotation() * Vector3f(0.0f, 0.0f, 1.0f)
                                                    : Vector3f(0.0f, 0.0f, 1.0f);
    view.sizeLimit = -(camera.CalculateFarPlaneWorldSpaceLength() * m_MaxParticleSize);
    if (!camera.GetOrthographic())
        view.sizeLimit /= camera.GetFar();
}

size_t ParticleRenderer::WriteQuads(const ParticleView& view, ParticleEmitter& emitter, ParticleVertex* out)
{
    ParticlePositions& positions = emitter.GetPositions();
    ParticleArray& particles = emitter.GetParticles();
    const PrivateParticleInfo& info = emitter.GetPrivateInfo();
    const Matrix4x4f& V = view.particleToCamera;
    const float L = view.sizeLimit;
    int mode = m_StretchParticles;
    if (mode < kModeFacing || mode > kModeUpright)
        mode = kModeFacing;
    // 1. Axis quads' right and up.
    Vector3f R(1.0f, 0.0f, 0.0f);
    Vector3f U(0.0f, 0.0f, 1.0f);
    if (mode == kModeUpright)
    {
        U = Vector3f(0.0f, 1.0f, 0.0f);
        R = NormalizeSafe(Cross(U, view.cameraForward));
    }
    // 2. Back to front for the sorted mode; the emitter keeps the order.
    if (mode == kModeSortedFacing)
        SortBackToFront(V, positions, particles);
    // 3. The texture frames over a life.
    FrameTable table = {m_UVFrames.data(), UInt32(m_UVFrames.size()), 0, 0.0f};
    if (table.count > 0)
    {
        const float cycles = m_UVAnimation.cycles;
        table.base = SaturatedInt(cycles * float(table.count));
        table.rate = float(table.count) / ((info.maxLifetime / cycles) * 1026.0f);
    }
    // 4. The variant: curved when any curve has keys to follow.
    const bool facing = mode == kModeFacing || mode == kModeSortedFacing;
    const bool axis = mode == kModeFlatXZ || mode == kModeUpright;
    const bool curved = (facing || axis) && (HasCurve(m_WidthCurve) || HasCurve(m_HeightCurve) || HasCurve(m_RotationCurve));
    // 5. Four corners a particle.
    Vector3f q[4];
    for (size_t i = 0; i < particles.size(); ++i)
    {
        const Particle& p = particles[i];
        const Vector3f& P = positions[i];
        if (curved)
        {
            const float t = 1.0f - TicksToSeconds(p.energy) / info.maxLifetime;
            const float roll = HasCurve(m_RotationCurve) ? m_RotationCurve.Evaluate(t) * (MathConstants::kPI / 180.0f) : 0.0f;
            const float c = std::cos(roll);
            const float s = std::sin(roll);
            const float limit = L * V.MultiplyPoint3(P).z;
            Vector2f o[4];
            if (facing)
            {
                const float w = HasCurve(m_WidthCurve) ? m_WidthCurve.Evaluate(t) : 1.0f;
                const float k = HasCurve(m_HeightCurve) ? m_HeightCurve.Evaluate(t) : w;
                RolledCorners(std::min(w * p.size, limit) * 0.5f, std::min(k * p.size, limit) * 0.5f, c, s, o);
                const Vector3f C = V.MultiplyPoint3(P);
                for (int j = 0; j < 4; ++j)
                    q[j] = C + Vector3f(o[j].x, o[j].y, 0.0f);
            }
            else
            {
                const float w = HasCurve(m_WidthCurve) ? m_WidthCurve.Evaluate(t) : 0.0f;
                const float k = HasCurve(m_HeightCurve) ? m_HeightCurve.Evaluate(t) : w;
                RolledCorners(std::min(w + p.size, limit) * 0.5f, std::min(k + p.size, limit) * 0.5f, c, s, o);
                for (int j = 0; j < 4; ++j)
                    q[j] = V.MultiplyPoint3(P + R * o[j].x + U * o[j].y);
            }
        }
        else if (facing)
        {
            const Vector3f C = V.MultiplyPoint3(P);
            const float h = std::min(p.size, L * C.z) * 0.5f;
            q[0] = C + Vector3f(-h, h, 0.0f);
            q[1] = C + Vector3f(h, h, 0.0f);
            q[2] = C + Vector3f(h, -h, 0.0f);
            q[3] = C + Vector3f(-h, -h, 0.0f);
        }
        else if (axis)
        {
            const float h = std::min(p.size, L * V.MultiplyPoint3(P).z) * 0.5f;
            q[0] = V.MultiplyPoint3(P - R * h + U * h);
            q[1] = V.MultiplyPoint3(P + R * h + U * h);
            q[2] = V.MultiplyPoint3(P + R * h - U * h);
            q[3] = V.MultiplyPoint3(P - R * h - U * h);
        }
        else
        {
            // Stretched along the velocity relative to the camera.
            const Vector3f u = p.velocity - view.cameraVelocity * m_CameraVelocityScale;
            const float speed2 = SqrMagnitude(u);
            const float k = speed2 > 0.00001f ? m_VelocityScale + m_LengthScale * p.size / std::sqrt(speed2) : 0.0f;
            if (mode == kModeStretchAhead)
            {
                const Vector3f A = V.MultiplyPoint3(P);
                const Vector3f B = V.MultiplyPoint3(P + u * k);
                Vector2f d(B.x - A.x, B.y - A.y);
                if (d.x * d.x + d.y * d.y < 0.00001f)
                    d = Vector2f(1.0f, 0.0f);
                const float h = std::min(p.size, L * B.z) * 0.5f;
                const float scale = h / std::sqrt(d.x * d.x + d.y * d.y);
                const Vector3f e(-d.y * scale, d.x * scale, 0.0f);
                q[0] = A + e;
                q[1] = B + e;
                q[2] = B - e;
                q[3] = A - e;
            }
            else
            {
                const Vector3f H = V.MultiplyPoint3(P);
                const Vector3f T = V.MultiplyPoint3(P - u * k);
                const float h = std::min(p.size, L * T.z) * 0.5f;
                const Vector3f x2 = Calculate2DLineExtrusion(H, H - T, h);
                const Vector2f e2(x2.x, x2.y);
                const Vector3f e(e2.x, e2.y, 0.0f);
                q[0] = H + e;
                q[1] = T + e;
                q[2] = T - e;
                q[3] = H - e;
            }
        }
        WriteCorners(out + 4 * i, q, p, table);
    }
    return 4 * particles.size();
}

void ParticleRenderer::Render(int)
{
    // 1. Something to draw, seen by the camera that renders.
    ParticleEmitter* emitter = QueryComponent<ParticleEmitter>();
    RenderManager* manager = GetRenderManager();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    if (emitter == nullptr || emitter->GetParticleCount() == 0 || camera == nullptr)
        return;
    ParticleView view;
    CalculateView(*camera, view);
    // 2. One chunk of the dynamic buffer for every quad.
    const unsigned vertices = unsigned(4 * emitter->GetParticleCount());
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vertexData = nullptr;
    void* indexData = nullptr;
    if (!vbo.GetChunk(kParticleChannels, vertices, 0, DynamicVBO::kDrawQuads, &vertexData, &indexData))
        return;
    // 3. The quads in camera space, drawn with the identity as model-view.
    const size_t written = WriteQuads(view, *emitter, static_cast<ParticleVertex*>(vertexData));
    vbo.ReleaseChunk(unsigned(written), 0);
    GfxDevice& device = GetGfxDevice();
    device.PushMatrix();
    device.SetIdentityMatrix();
    vbo.DrawChunk(DrawUtil::GetCurrentChannels());
    device.PopMatrix();
}

template <class TransferFunction>
void ParticleRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_StretchParticles, "m_StretchParticles", kSimpleEditorMask);
    transfer.Transfer(m_LengthScale, "m_LengthScale", kSimpleEditorMask);
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_HeightCurve, "m_HeightCurve", kHideInEditorMask);
    transfer.Transfer(m_WidthCurve, "m_WidthCurve", kHideInEditorMask);
    transfer.Transfer(m_RotationCurve, "m_RotationCurve", kHideInEditorMask);
    // Older data held only the number of tiles across.
    if (transfer.IsOldVersion(1))
        transfer.Transfer(m_UVAnimation.xTile, "m_AnimatedTextureCount");
    else
        transfer.Transfer(m_UVAnimation, "UV Animation");
}

IMPLEMENT_CLASS(ParticleRenderer)
IMPLEMENT_OBJECT_SERIALIZE(ParticleRenderer)
