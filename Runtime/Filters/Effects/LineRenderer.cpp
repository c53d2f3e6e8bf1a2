// The line renderer: its points and parameters, their bounds and the strip drawn for each camera.

#include "Runtime/Filters/Effects/LineRenderer.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The world-space points of the line being drawn, reused from draw to draw.
std::vector<Vector3f> s_InVerts;

// The box of the points through the matrix (when given); non-finite points are left out, and a line
// without finite points has an empty box at the origin.
AABB BoundsOfPoints(const std::vector<Vector3f>& points, const Matrix4x4f* matrix)
{
    // The box starts inverted, minimum above maximum, which the test after the loop uses to tell
    // whether a point ever went in.
    MinMaxAABB box;
    for (const Vector3f& p : points)
    {
        const Vector3f q = matrix != nullptr ? matrix->MultiplyPoint3(p) : p;
        // Tested after the matrix, so a finite point that overflows in the transform is left out
        // as well.
        if (std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z))
            box.Encapsulate(q);
    }
    // One axis is enough, because a point enters the box with all three coordinates or not at all.
    if (!(box.m_Min.x <= box.m_Max.x))
        return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    AABB out;
    out.FromMinMaxAABB(box);
    return out;
}
} // namespace

// The point list starts empty, so nothing is drawn until Reset, a load or SetVertexCount gives it
// at least two points.
LineRenderer::LineRenderer(ObjectCreationMode mode) : Renderer(mode), m_BoundsDirty(false), m_UseWorldSpace(true) {}

// The default line has two points and runs one unit along z, white at both ends.
void LineRenderer::Reset()
{
    Super::Reset();
    m_UseWorldSpace = true;
    m_Positions.clear();
    m_Positions.push_back(Vector3f(0, 0, 0));
    m_Positions.push_back(Vector3f(0, 0, 1));
    m_Parameters.color1 = ColorRGBA32(255, 255, 255, 255);
    m_Parameters.color2 = ColorRGBA32(255, 255, 255, 255);
    SetVisible(true);
}

// Visibility is derived again from the loaded points by the rule of SetVertexCount: two or more.
// Loading does not pass through that setter's limit, so an overlong line is reported here, keeps
// its points and is turned away by IsDrawableLine at each draw.
void LineRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    SetVisible(m_Positions.size() > 1);
    if (m_Positions.size() > size_t(kMaxLinePoints))
        ErrorStringObject(Format("LineRenderer (%s) of game object '%s' has %d points; a line may not have more than %d and "
                                 "is not drawn.",
                                 DescribeStoredPlace(GetInstanceID()).c_str(), GetName().c_str(), int(m_Positions.size()),
                                 kMaxLinePoints),
                          this);
    // With bit 0 of the mode set, the bounds are not marked here; otherwise the next
    // UpdateRenderer announces them.
    if ((mode & 1) == 0)
        m_BoundsDirty = true;
}

// Only marks the bounds. UpdateRenderer makes the BoundsChanged call, so many SetPosition calls
// between two updates cost a single one.
void LineRenderer::MarkBoundsChanged()
{
    SetDirty();
    m_BoundsDirty = true;
    UpdateManagerState(true);
}

void LineRenderer::SetPosition(int index, const Vector3f& position)
{
    MarkBoundsChanged();
    if (index < 0 || index >= int(m_Positions.size()))
    {
        ErrorStringObject("LineRenderer.SetPosition index out of bounds!", this);
        return;
    }
    m_Positions[index] = position;
}

void LineRenderer::SetVertexCount(int count)
{
    if (count > kMaxLinePoints)
    {
        ErrorStringObject(Format("LineRenderer.SetVertexCount is too large. A line may not have more than %d points.",
                                 kMaxLinePoints),
                          this);
        return;
    }
    // A negative count has to become 0 before the conversion to size_t, where -1 would turn into
    // an enormous size.
    if (count < 0)
        count = 0;
    m_BoundsDirty = true;
    UpdateManagerState(true);
    // New points start at the origin.
    m_Positions.resize(size_t(count), Vector3f(0, 0, 0));
    // A line needs two points to have a direction, so a count of 0 or 1 hides the renderer.
    SetVisible(count > 1);
    SetDirty();
}

void LineRenderer::SetUseWorldSpace(bool space)
{
    // The stored points are not converted: the same numbers are read in the other space from now
    // on, which moves the line and therefore its bounds.
    m_UseWorldSpace = space;
    MarkBoundsChanged();
}

void LineRenderer::SetWidth(float start, float end)
{
    m_Parameters.startWidth = start;
    m_Parameters.endWidth = end;
    m_BoundsDirty = true;
    SetDirty();
}

// Colours do not enter the bounds, so unlike the other setters this one leaves the bounds flag
// alone.
void LineRenderer::SetColors(const ColorRGBA32& start, const ColorRGBA32& end)
{
    m_Parameters.color1 = start;
    m_Parameters.color2 = end;
    SetDirty();
}

void LineRenderer::UpdateRenderer()
{
    Super::UpdateRenderer();
    if (m_BoundsDirty)
    {
        BoundsChanged();
        m_BoundsDirty = false;
    }
}

void LineRenderer::GetWorldAABB(AABB& out)
{
    Transform* transform = QueryComponent<Transform>();
    if (m_UseWorldSpace || transform == nullptr)
    {
        out = BoundsOfPoints(m_Positions, nullptr);
        return;
    }
    // The matrix goes over each point and not over a finished local box, which keeps the result
    // tight when the object is rotated.
    const Matrix4x4f matrix = transform->GetLocalToWorldMatrix();
    out = BoundsOfPoints(m_Positions, &matrix);
}

void LineRenderer::GetLocalAABB(AABB& out)
{
    Transform* transform = QueryComponent<Transform>();
    if (!m_UseWorldSpace || transform == nullptr)
    {
        out = BoundsOfPoints(m_Positions, nullptr);
        return;
    }
    // The mirror case of GetWorldAABB: here it is the world-space points that need converting.
    const Matrix4x4f matrix = transform->GetWorldToLocalMatrix();
    out = BoundsOfPoints(m_Positions, &matrix);
}

// Brings the points to world space in the shared scratch array and hands them to DrawLineStrip
// with no gradient, so the two colours of m_Parameters apply.
void LineRenderer::Render(int)
{
    // Nothing to draw with fewer than 2 points or without a rendering camera.
    const int count = int(m_Positions.size());
    RenderManager* manager = GetRenderManager();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    if (count < 2 || camera == nullptr)
        return;

    // The world-space points.
    Transform* transform = QueryComponent<Transform>();
    // Growth at least doubles: with a capacity of 100, a line of 101 points reserves 200, so a
    // line that gains a point per frame seldom reallocates.
    if (s_InVerts.capacity() < size_t(count))
        s_InVerts.reserve(std::max(size_t(count), 2 * s_InVerts.capacity()));
    s_InVerts.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        s_InVerts[i] = m_UseWorldSpace || transform == nullptr ? m_Positions[i] : transform->TransformPoint(m_Positions[i]);
    // The transformed points are what is checked. One non-finite point drops the whole line here,
    // whereas the bounds merely skip that point.
    if (!IsDrawableLine(s_InVerts.data(), count, m_Parameters.startWidth, m_Parameters.endWidth))
        return;

    // The strip, in camera space, with the pass the caller has set.
    DrawLineStrip(m_Parameters, s_InVerts.data(), count, nullptr, camera->GetWorldToCameraMatrix(), nullptr);
}

// The strings are the stored field names, so renaming a member must leave them as they are. The
// bounds flag is not stored; AwakeFromLoad sets it.
template <class TransferFunction> void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Positions, "m_Positions");
    transfer.Transfer(m_Parameters, "m_Parameters");
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
}

IMPLEMENT_CLASS(LineRenderer)
IMPLEMENT_OBJECT_SERIALIZE(LineRenderer)
