// The full-screen quad.

#include "Runtime/Camera/ScreenQuad.h"

#include "Runtime/Filters/Mesh/DrawUtil.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/VBO.h"

#include <cstring>

namespace
{
// Draws a unit quad by copying four fixed vertices into a chunk of the dynamic buffer and drawing
// it without indices.
struct QuadVertex
{
    float x, y, z;
    float u, v;
};
const unsigned kQuadChannels = 1u | 8u; // position, uv
const QuadVertex kQuad[4] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 1, 0, 1, 1}, {0, 1, 0, 0, 1}};
} // namespace

void DrawScreenQuad()
{
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(kQuadChannels, 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices))
        return;
    // The copy is 80 bytes, 4 vertices of 5 floats, so QuadVertex must keep the layout that
    // kQuadChannels requests.
    std::memcpy(vertices, kQuad, sizeof kQuad);
    vbo.ReleaseChunk(4, 0);
    vbo.DrawChunk(DrawUtil::GetCurrentChannels());
}
