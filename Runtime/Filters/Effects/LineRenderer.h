#pragma once

// The renderer that draws a stored list of points as a camera-facing strip every time a camera renders
// it, with width and colour interpolated from the first point to the last. Points are world positions,
// or local to the object's transform.

#include <vector>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Effects/LineBuilder.h"

class LineRenderer : public Renderer
{
public:
    REGISTER_DERIVED_CLASS(LineRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()

    explicit LineRenderer(ObjectCreationMode mode);
    ~LineRenderer() override {}

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void UpdateRenderer() override;
    void Render(int subset) override;
    void GetWorldAABB(AABB& out) override;
    void GetLocalAABB(AABB& out) override;

    // An index outside the points logs an error and changes nothing.
    void SetPosition(int index, const Vector3f& position);
    // A negative count is 0; more than kMaxLinePoints logs an error and changes nothing.
    void SetVertexCount(int count);
    int GetVertexCount() const { return int(m_Positions.size()); }
    const Vector3f& GetPosition(int index) const { return m_Positions[index]; }
    void SetUseWorldSpace(bool space);
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetWidth(float start, float end);
    void SetColors(const ColorRGBA32& start, const ColorRGBA32& end);
    const LineParameters& GetParameters() const { return m_Parameters; }

private:
    void MarkBoundsChanged();

    bool m_BoundsDirty;
    bool m_UseWorldSpace;
    LineParameters m_Parameters;
    std::vector<Vector3f> m_Positions;
};
