#pragma once

// The renderer that draws a ribbon behind a moving object: it records the object's position when it
// has moved far enough, forgets points older than its lifetime, and draws the points as a camera-facing
// strip from the object toward the tail with width and colour keys along it. It can destroy its game
// object once the trail has died away.

#include <vector>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Effects/LineBuilder.h"

// Five colour keys, stored as five colours.
struct TrailGradient
{
    ColorRGBA32 m_Color[5];

    DECLARE_SERIALIZE_NO_PPTR
    static char const* GetTypeString() { return "Gradient"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static char const* const kNames[5] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]"};
        for (int i = 0; i < 5; ++i)
            transfer.Transfer(m_Color[i], kNames[i]);
    }
};

class TrailRenderer : public Renderer
{
public:
    REGISTER_DERIVED_CLASS(TrailRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()

    // m_Autodestruct: off, on, armed (the trail has been visible).
    enum { kAutodestructOff = 0, kAutodestructOn = 1, kAutodestructArmed = 2 };

    explicit TrailRenderer(ObjectCreationMode mode);
    ~TrailRenderer() override {}
    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void UpdateRenderer() override;
    void Render(int subset) override;
    void GetWorldAABB(AABB& out) override;
    void GetLocalAABB(AABB& out) override;
    void TransformChanged(int mask);

    float GetTime() const { return m_Time; }
    void SetTime(float time) { m_Time = time; SetDirty(); }
    float GetStartWidth() const { return m_LineParameters.startWidth; }
    void SetStartWidth(float width) { m_LineParameters.startWidth = width; SetDirty(); }
    float GetEndWidth() const { return m_LineParameters.endWidth; }
    void SetEndWidth(float width) { m_LineParameters.endWidth = width; SetDirty(); }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; SetDirty(); }
    bool GetAutodestruct() const { return m_Autodestruct != kAutodestructOff; }
    void SetAutodestruct(bool on) { m_Autodestruct = on ? kAutodestructOn : kAutodestructOff; SetDirty(); }
    int GetAutodestructState() const { return m_Autodestruct; }
    const TrailGradient& GetColors() const { return m_Colors; }
    void SetColors(const TrailGradient& colors) { m_Colors = colors; SetDirty(); }

    // Recorded points, newest first: GetPointCount of them from GetPoints.
    const Vector3f* GetPoints() const { return m_Points.data() + m_First; }
    size_t GetPointCount() const { return m_Points.size() - m_First; }

private:
    void RecordNewest(const Vector3f& point, float time);
    void DropOldest();

    bool m_Moved;
    LineParameters m_LineParameters;
    // The points and their times, newest first from m_First; the room before it takes the next points,
    // so a trail that records and forgets a point each frame keeps its storage.
    std::vector<Vector3f> m_Points;
    std::vector<float> m_Times;
    size_t m_First;
    float m_Time;
    float m_MinVertexDistance;
    TrailGradient m_Colors;
    AABB m_Bounds;
    SInt32 m_Autodestruct;
};
