#pragma once

// Immediate-mode geometry of the device: vertices given one call at a time between a begin and an
// end, each taking the colour and texture coordinates current when it is given, drawn at the end
// from client arrays as triangles, a strip, quads or lines.

#include <vector>

#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"
#include "Runtime/Utilities/Types.h"

class GfxDevice;

class ImmediateModeGLES
{
public:
    // Device primitives of Begin.
    enum Primitive
    {
        kTriangles = 0,
        kTriangleStrip = 1,
        kQuads = 2,
        kLines = 3,
        kPrimitiveCount = 4
    };

    ImmediateModeGLES();

    // Starts a primitive (an unknown one is refused and leaves nothing open); a primitive still open
    // is dropped.
    bool Begin(int primitive, const GfxDevice& device);
    void Vertex(float x, float y, float z);
    void Color(float r, float g, float b, float a);
    // The texture coordinate of every unit, or of one (units outside the device's are ignored).
    void TexCoordAll(float x, float y, float z);
    void TexCoord(int unit, float x, float y, float z);
    // Draws what was given since Begin with the device's current state; nothing without a Begin.
    void End(GfxDevice& device);

    bool IsOpen() const { return m_Open; }
    size_t GetVertexCount() const { return m_Vertices.size(); }

private:
    struct ImmediateVertex
    {
        float position[3];
        float color[4];
        float texCoords[kMaxSupportedTextureUnitsGLES][3];
    };

    // The vertices in drawing order (quads as two triangles each) for the GL primitive.
    const std::vector<ImmediateVertex>& Expanded(unsigned& glPrimitive, int& triangles);

    std::vector<ImmediateVertex> m_Vertices;
    std::vector<ImmediateVertex> m_Expanded;
    ImmediateVertex m_Current;
    int m_Primitive;
    // Units given a coordinate since Begin; the colour given since Begin.
    UInt32 m_TexCoordUnits;
    bool m_HasColor;
    bool m_Open;
};
