// The camera-facing strip builder.

#include "Runtime/Filters/Effects/LineBuilder.h"

#include <cmath>

#include "Runtime/Filters/Mesh/DrawUtil.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Math/FloatConversion.h"

// Turns a polyline into a triangle strip that faces the camera, two vertices per point.
// DrawLineStrip obtains vertex memory, has Build3DLine fill it in camera space and draws it;
// IsDrawableLine is the test for input the builder can take. The sideways offset comes from the x
// and y of the cross product of point and direction, scaled to half the width. For a point at (0,
// 0, -10), direction (1, 0, 0) and half width 0.5 it is (0, -0.5, 0).
Vector3f Calculate2DLineExtrusion(const Vector3f& p, const Vector3f& d, float halfWidth)
{
    const float x = p.y * d.z - p.z * d.y;
    const float y = p.z * d.x - p.x * d.z;
    const float scale = FastInvSqrt(x * x + y * y) * halfWidth;
    return Vector3f(x * scale, y * scale, 0.0f);
}

// The weight w runs from 0 to 255, so b is approached but not fully reached: 0 to 255 at 255 gives
// 254. Going from 255 to 0 at 128, the step of -127.5 is floored to -128, giving 127.
ColorRGBA32 LerpColorBytes(ColorRGBA32 a, ColorRGBA32 b, int w)
{
    // Floor division by 256 of a possibly negative product.
    auto channel = [w](int from, int to) {
        const int d = (to - from) * w;
        return UInt8(from + (d >= 0 ? d / 256 : -((255 - d) / 256)));
    };
    return ColorRGBA32(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
}

// Needs at least two points, since it divides by count - 1 and reads points[1], and room for 2 *
// count vertices.
void Build3DLine(LineParameters* parameters, const Vector3f* points, int count)
{
    const LineParameters& p = *parameters;
    const Matrix4x4f& m = p.cameraTransform;

    // Width along the line.
    const float dt = 1.0f / float(count - 1);
    float width = p.startWidth;
    const float widthStep = dt * (p.endWidth - p.startWidth);

    // Colour keys and a fixed-point key position whose 3 units of margin keep the last point inside the
    // last key interval. Lines too long for a step of at least one unit in 16.16 take 8.24.
    const ColorRGBA32 pair[2] = {p.color1, p.color2};
    const ColorRGBA32* keys = p.gradient != nullptr ? p.gradient : pair;
    // A gradient spans four intervals and so must hold five keys; the colour pair spans one. With
    // five points and a pair the step is 16380 and the last position 65520, just below 65536, so
    // keys[key + 1] stays in range.
    const float keyScale = p.gradient != nullptr ? 262143.0f : 65535.0f;
    int shift = 16;
    SInt64 colorStep = FloorfToInt(dt * keyScale - 3.0f);
    if (colorStep < 1)
    {
        // With dt = 1/20000 and a colour pair, the 16.16 step would floor to 0 and the colour
        // would never change; here it is 835.
        shift = 24;
        colorStep = SInt64(std::floor(double(dt) * double(keyScale) * 256.0 - 3.0));
    }
    SInt64 colorPosition = 0;

    Vector3f direction = m.MultiplyPoint3(points[0]) - m.MultiplyPoint3(points[1]);
    LineVertex* out = p.outVertices;
    for (int i = 0; i < count; ++i)
    {
        // Camera-space point; the last keeps the direction of the segment before it.
        const Vector3f point = m.MultiplyPoint3(points[i]);
        if (i + 1 < count)
            direction = point - m.MultiplyPoint3(points[i + 1]);

        const Vector3f e = Calculate2DLineExtrusion(point, direction, width * 0.5f);
        // Stepping after use gives the first point the start width and the last the end width.
        width += widthStep;

        const int key = int(colorPosition >> shift);
        const int weight = int((colorPosition >> (shift - 8)) & 255);
        const ColorRGBA32 color = LerpColorBytes(keys[key], keys[key + 1], weight);
        colorPosition += colorStep;

        const float u = float(i) * dt;
        out[0].position = Vector3f(point.x - e.x, point.y - e.y, point.z);
        out[0].color = color;
        out[0].u = u;
        out[0].v = 1.0f;
        out[1].position = Vector3f(point.x + e.x, point.y + e.y, point.z);
        out[1].color = color;
        out[1].u = u;
        out[1].v = 0.0f;
        out += 2;

        // The box grows by the points as passed in, before the camera transform and without the
        // line's width.
        if (p.outAABB != nullptr)
            p.outAABB->Encapsulate(points[i]);
    }
}

bool IsDrawableLine(const Vector3f* points, int count, float startWidth, float endWidth)
{
    if (count < 2 || count > kMaxLinePoints)
        return false;
    // One zero width is allowed, for a line that tapers to a point.
    if (!std::isfinite(startWidth) || !std::isfinite(endWidth) || (startWidth == 0.0f && endWidth == 0.0f))
        return false;
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) || !std::isfinite(points[i].z))
            return false;
    return true;
}

bool DrawLineStrip(LineParameters& parameters, const Vector3f* points, int count, const ColorRGBA32* gradient,
                   const Matrix4x4f& worldToCamera, MinMaxAABB* bounds)
{
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(kLineVertexChannels, unsigned(2 * count), 0, DynamicVBO::kDrawTriangleStrip, &vertices, &indices))
        return false;
    parameters.outVertices = static_cast<LineVertex*>(vertices);
    parameters.outAABB = bounds;
    parameters.gradient = gradient;
    parameters.cameraTransform = worldToCamera;
    Build3DLine(&parameters, points, count);
    // The vertex pointer is of no use once the chunk is released, and the caller's box and
    // gradient are not held past this call.
    parameters.outVertices = nullptr;
    parameters.outAABB = nullptr;
    parameters.gradient = nullptr;
    vbo.ReleaseChunk(unsigned(2 * count), 0);

    // Vertices are in camera space.
    device.SetIdentityMatrix();
    vbo.DrawChunk(DrawUtil::GetCurrentChannels());
    return true;
}
