// Immediate-mode geometry: recording between begin and end, and the draw from client arrays.

#include "Runtime/GfxDevice/opengles/ImmediateModeGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/VertexInputGLES.h"

namespace
{
int UnitCount()
{
    return std::min<int>(std::max(gGraphicsCaps.maxTextureUnits, 1), kMaxSupportedTextureUnitsGLES);
}
} // namespace

ImmediateModeGLES::ImmediateModeGLES() : m_Primitive(kTriangles), m_TexCoordUnits(0), m_HasColor(false), m_Open(false)
{
    std::memset(&m_Current, 0, sizeof m_Current);
}

bool ImmediateModeGLES::Begin(int primitive, const GfxDevice& device)
{
    m_Vertices.clear();
    m_Open = primitive >= 0 && primitive < kPrimitiveCount;
    if (!m_Open)
        return false;
    m_Primitive = primitive;
    m_TexCoordUnits = 0;
    m_HasColor = false;
    // Vertices before the first colour take the current colour.
    device.GetCurrentColor(m_Current.color);
    std::memset(m_Current.texCoords, 0, sizeof m_Current.texCoords);
    return true;
}

void ImmediateModeGLES::Vertex(float x, float y, float z)
{
    if (!m_Open)
        return;
    m_Current.position[0] = x;
    m_Current.position[1] = y;
    m_Current.position[2] = z;
    m_Vertices.push_back(m_Current);
}

void ImmediateModeGLES::Color(float r, float g, float b, float a)
{
    m_Current.color[0] = r;
    m_Current.color[1] = g;
    m_Current.color[2] = b;
    m_Current.color[3] = a;
    m_HasColor = true;
}

void ImmediateModeGLES::TexCoordAll(float x, float y, float z)
{
    const int units = UnitCount();
    for (int unit = 0; unit < units; ++unit)
        TexCoord(unit, x, y, z);
}

void ImmediateModeGLES::TexCoord(int unit, float x, float y, float z)
{
    if (unit < 0 || unit >= UnitCount())
        return;
    float* t = m_Current.texCoords[unit];
    t[0] = x;
    t[1] = y;
    t[2] = z;
    m_TexCoordUnits |= 1u << unit;
}

const std::vector<ImmediateModeGLES::ImmediateVertex>& ImmediateModeGLES::Expanded(unsigned& glPrimitive, int& triangles)
{
    // Whole primitives only: an unfinished one at the end is dropped.
    size_t n = m_Vertices.size();
    switch (m_Primitive)
    {
    case kTriangleStrip:
        glPrimitive = GL_TRIANGLE_STRIP;
        if (n < 3)
            n = 0;
        triangles = n >= 3 ? int(n - 2) : 0;
        break;
    case kLines:
        glPrimitive = GL_LINES;
        n -= n % 2;
        triangles = 0;
        break;
    case kQuads:
        // Each quad as (0, 1, 2) and (0, 2, 3).
        glPrimitive = GL_TRIANGLES;
        m_Expanded.clear();
        for (size_t q = 0; q + 4 <= n; q += 4)
            for (size_t i : {q, q + 1, q + 2, q, q + 2, q + 3})
                m_Expanded.push_back(m_Vertices[i]);
        triangles = int(m_Expanded.size() / 3);
        return m_Expanded;
    default:
        glPrimitive = GL_TRIANGLES;
        n -= n % 3;
        triangles = int(n / 3);
        break;
    }
    m_Vertices.resize(n);
    return m_Vertices;
}

void ImmediateModeGLES::End(GfxDevice& device)
{
    if (!m_Open)
        return;
    m_Open = false;
    unsigned primitive = GL_TRIANGLES;
    int triangles = 0;
    const std::vector<ImmediateVertex>& vertices = Expanded(primitive, triangles);
    if (vertices.empty())
        return;

    // Positions, colours when given, and the coordinates of the units that were given one; every other
    // array is off, so GL reads nothing a previous draw left behind. The calls go through the device's
    // cache of the client arrays.
    typedef VertexInputStateGLES VIS;
    VIS& arrays = device.GetVertexInputState();
    const GLsizei stride = GLsizei(sizeof(ImmediateVertex));
    const ImmediateVertex& first = vertices.front();
    EnableClientArray(arrays, VIS::kArrayVertex, 3, GL_FLOAT, stride, first.position);
    DisableClientArray(arrays, VIS::kArrayNormal);
    if (m_HasColor)
        EnableClientArray(arrays, VIS::kArrayColor, 4, GL_FLOAT, stride, first.color);
    else
        DisableClientArray(arrays, VIS::kArrayColor);
    const int units = UnitCount();
    for (int unit = 0; unit < units; ++unit)
    {
        if ((m_TexCoordUnits & (1u << unit)) != 0)
            EnableClientArray(arrays, VIS::kArrayTexCoord0 + unit, 3, GL_FLOAT, stride, first.texCoords[unit]);
        else
            DisableClientArray(arrays, VIS::kArrayTexCoord0 + unit);
    }

    // The draw, counted like any other.
    device.BeforeDrawCall();
    const UInt64 t0 = GfxDeviceStats::GetDrawTicks();
    if (device.DrawsToTarget())
        g_GL->DrawArrays(primitive, 0, GLsizei(vertices.size()));
    device.GetStats().AddDraw(triangles, int(vertices.size()), GfxDeviceStats::GetDrawTicks() - t0);

    // The arrays point into this object's memory: none stays on.
    DisableClientArray(arrays, VIS::kArrayVertex);
    if (m_HasColor)
    {
        DisableClientArray(arrays, VIS::kArrayColor);
        device.InvalidateColor();
    }
    for (int unit = 0; unit < units; ++unit)
        DisableClientArray(arrays, VIS::kArrayTexCoord0 + unit);
    SetClientActiveTexture(arrays, 0);
    m_Vertices.clear();
    m_Expanded.clear();
}
