#pragma once

// Camera-facing strips through a polyline: the builder's parameter block (stored inside the line and
// trail renderers), the strip vertex, and the builder itself. Every point becomes two vertices pushed
// apart sideways as seen from the camera, with width and colour interpolated along the line.

#include "Runtime/GfxDevice/opengles/DynamicGLESVBO.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"

// One strip vertex: the dynamic buffer's position, colour and first texture coordinate channels.
struct LineVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(LineVertex) == 24, "position, colour and texture coordinate, packed");

// Channel mask of LineVertex: position, colour, first texture coordinate.
const unsigned kLineVertexChannels = 1u | 4u | 8u;

// The most points a strip may have: two vertices each within the dynamic buffer's vertex addressing.
const int kMaxLinePoints = DynamicGLESVBO::kMaxQuadVertices / 2;

struct LineParameters
{
    LineVertex* outVertices = nullptr;  // 2 vertices per point
    MinMaxAABB* outAABB = nullptr;      // grown by every input point, when set
    const ColorRGBA32* gradient = nullptr; // 5 colour keys; null: the two colours below
    ColorRGBA32 color1 = ColorRGBA32(255, 255, 255, 255);
    ColorRGBA32 color2 = ColorRGBA32(255, 255, 255, 255);
    Matrix4x4f cameraTransform; // applied to every point before extrusion; identity at first
    float startWidth = 1.0f;
    float endWidth = 1.0f;

    LineParameters() { cameraTransform.SetIdentity(); }

    DECLARE_SERIALIZE_NO_PPTR
    static char const* GetTypeString() { return "LineParameters"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(startWidth, "startWidth");
        transfer.Transfer(endWidth, "endWidth");
        transfer.Transfer(color1, "m_StartColor");
        transfer.Transfer(color2, "m_EndColor");
    }
};

// x and y of the cross product p × d scaled to length halfWidth (zero for a zero cross product).
Vector3f Calculate2DLineExtrusion(const Vector3f& p, const Vector3f& d, float halfWidth);
// Per channel a + floor((b - a) · w / 256), w in 0..255.
ColorRGBA32 LerpColorBytes(ColorRGBA32 a, ColorRGBA32 b, int w);

// Writes 2 × count vertices to outVertices. count must be 2 .. kMaxLinePoints.
void Build3DLine(LineParameters* parameters, const Vector3f* points, int count);

// Builds the strip of the points in a chunk of the device's dynamic buffer, in the camera space of
// worldToCamera, with the parameters' widths and the gradient (null: their two colours), and draws it
// with the pass already set. bounds, when given, grows by the points. False when no chunk is granted.
bool DrawLineStrip(LineParameters& parameters, const Vector3f* points, int count, const ColorRGBA32* gradient,
                   const Matrix4x4f& worldToCamera, MinMaxAABB* bounds);

// Whether a strip through the points can be drawn: 2 .. kMaxLinePoints points, all finite, and
// finite widths not both zero.
bool IsDrawableLine(const Vector3f* points, int count, float startWidth, float endWidth);
