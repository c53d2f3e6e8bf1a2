// The trail renderer: recording and expiring points each frame, and the ribbon drawn for each camera.

#include "Runtime/Filters/Effects/TrailRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
// The room made before the newest point when it runs out: at least as many points as the trail holds.
size_t const kLeastFrontRoom = 16;
// The frame rate a loaded trail's storage is sized for (a point a frame over its lifetime, and as much
// room again).
float const kSizedFrameRate = 60.0f;

bool IsFinite(const Vector3f& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

TrailRenderer::TrailRenderer(ObjectCreationMode mode)
    : Renderer(mode), m_Moved(true), m_First(0), m_Time(5.0f), m_MinVertexDistance(0.1f),
      m_Bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), m_Autodestruct(kAutodestructOff)
{
    for (ColorRGBA32& c : m_Colors.m_Color)
        c = ColorRGBA32(255, 255, 255, 255);
    m_Colors.m_Color[4].a = 0;
    SetVisible(false);
}

void TrailRenderer::InitializeClass()
{
    REGISTER_MESSAGE(TrailRenderer, kTransformChanged, TransformChanged, int);
}

void TrailRenderer::Reset()
{
    Super::Reset();
    for (ColorRGBA32& c : m_Colors.m_Color)
        c = ColorRGBA32(255, 255, 255, 255);
    m_Colors.m_Color[4].a = 0;
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    m_Moved = true;
    m_Points.clear();
    m_Times.clear();
    m_First = 0;
}

void TrailRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A lifetime that is not a positive number sizes for none, a long one for at most a strip's points.
    const float frames = m_Time > 0.0f ? std::min(m_Time * kSizedFrameRate, float(kMaxLinePoints)) : 0.0f;
    const size_t points = 2 * (size_t(std::ceil(frames)) + 1);
    m_Points.reserve(points);
    m_Times.reserve(points);
}

void TrailRenderer::RecordNewest(const Vector3f& point, float time)
{
    if (m_First == 0)
    {
        // The points move back by room for as many again (the storage doubles only past its largest use).
        const size_t room = std::max(GetPointCount(), kLeastFrontRoom);
        m_Points.insert(m_Points.begin(), room, Vector3f(0, 0, 0));
        m_Times.insert(m_Times.begin(), room, 0.0f);
        m_First = room;
    }
    --m_First;
    m_Points[m_First] = point;
    m_Times[m_First] = time;
}

void TrailRenderer::DropOldest()
{
    m_Points.pop_back();
    m_Times.pop_back();
    if (m_Points.size() == m_First)
    {
        // Empty: the room is all of the storage again.
        m_Points.clear();
        m_Times.clear();
        m_First = 0;
    }
}

void TrailRenderer::TransformChanged(int mask)
{
    m_Moved = true;
    Renderer::TransformChanged(mask);
}

void TrailRenderer::UpdateRenderer()
{
    Super::UpdateRenderer();
    TimeManager* time = GetTimeManager();
    const float now = time != nullptr ? float(time->GetCurTime()) : 0.0f;

    // Points past their lifetime go, oldest first.
    while (GetPointCount() != 0 && m_Times.back() + m_Time < now)
        DropOldest();

    // A moved object records its position when it is far enough from the newest point.
    Transform* transform = QueryComponent<Transform>();
    if (m_Moved && transform != nullptr)
    {
        const Vector3f p = transform->GetPosition();
        if (IsFinite(p) &&
            (GetPointCount() == 0 || SqrMagnitude(p - m_Points[m_First]) > m_MinVertexDistance * m_MinVertexDistance))
            RecordNewest(p, now);
        if (GetPointCount() != 0)
        {
            MinMaxAABB box;
            box.FromAABB(m_Bounds);
            box.Encapsulate(m_Points[m_First]);
            m_Bounds.FromMinMaxAABB(box);
        }
    }
    BoundsChanged();

    // Visible from 3 points; an armed trail that has died away destroys its game object.
    if (GetPointCount() < 3)
    {
        if (m_Autodestruct == kAutodestructArmed && IsWorldPlaying())
            DestroyObjectDelayed(GetGameObjectPtr(), -100.0f);
        SetVisible(false);
    }
    else
    {
        SetVisible(true);
        if (m_Autodestruct != kAutodestructOff)
            m_Autodestruct = kAutodestructArmed;
    }
    UpdateManagerState(true);
    m_Moved = false;
}

void TrailRenderer::Render(int)
{
    // The newest points (at most what one strip holds), the first at the object itself.
    const int count = int(std::min(GetPointCount(), size_t(kMaxLinePoints)));
    RenderManager* manager = GetRenderManager();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    Transform* transform = QueryComponent<Transform>();
    if (count < 2 || camera == nullptr || transform == nullptr)
        return;
    // The points in place, the newest put at the object itself while they are drawn.
    Vector3f* points = m_Points.data() + m_First;
    const Vector3f newest = points[0];
    points[0] = transform->GetPosition();
    // The strip, in camera space, keys from the object to the tail; the bounds become those of what was
    // drawn, widened by the larger width.
    MinMaxAABB bounds;
    const bool drawn = IsDrawableLine(points, count, m_LineParameters.startWidth, m_LineParameters.endWidth) &&
                       DrawLineStrip(m_LineParameters, points, count, m_Colors.m_Color, camera->GetWorldToCameraMatrix(), &bounds);
    points[0] = newest;
    if (!drawn)
        return;
    const float widest = std::max(m_LineParameters.startWidth, m_LineParameters.endWidth);
    m_Bounds.FromMinMaxAABB(bounds);
    m_Bounds.m_Extent += Vector3f(widest, widest, widest);
}

void TrailRenderer::GetWorldAABB(AABB& out)
{
    out = m_Bounds;
}

void TrailRenderer::GetLocalAABB(AABB& out)
{
    Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
    {
        out = m_Bounds;
        return;
    }
    InverseTransformAABB(m_Bounds, transform->GetRotation(), transform->GetPosition(), out);
}

template <class TransferFunction> void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Time, "m_Time");
    transfer.Transfer(m_LineParameters.startWidth, "m_StartWidth");
    transfer.Transfer(m_LineParameters.endWidth, "m_EndWidth");
    transfer.Transfer(m_Colors, "m_Colors");
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    // Stored as a bool: a true read keeps an armed state and turns off into on.
    bool autodestruct = m_Autodestruct != kAutodestructOff;
    transfer.Transfer(autodestruct, "m_Autodestruct");
    if constexpr (TransferFunction::ReadsData())
    {
        if (!autodestruct)
            m_Autodestruct = kAutodestructOff;
        else if (m_Autodestruct == kAutodestructOff)
            m_Autodestruct = kAutodestructOn;
    }
}

IMPLEMENT_CLASS_HAS_INIT(TrailRenderer)
IMPLEMENT_OBJECT_SERIALIZE(TrailRenderer)
