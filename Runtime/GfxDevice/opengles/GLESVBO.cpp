// Per-mesh vertex buffers in client memory.

#include "Runtime/GfxDevice/opengles/GLESVBO.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/VertexInputGLES.h"
#include "Runtime/Utilities/LogAssert.h"

// Holds one mesh's geometry for drawing from client memory. A vertex update interleaves the
// caller's channels into a malloc'd block and leaves m_Data's channel pointers and strides
// describing that block, while an index update stores only the caller's pointer and count. The two
// halves of m_Data change independently, so either update may come first. Draw passes the channels
// to SetupVertexInput and the indices straight to glDrawElements.
GLESVBO::GLESVBO() : m_IsMapped(false), m_CopyData(true), m_Buffer(nullptr), m_BufferSize(0), m_BufferCapacity(0) {}

GLESVBO::~GLESVBO()
{
    std::free(m_Buffer);
}

void GLESVBO::UpdateVertexData(const VertexBufferData& data)
{
    if (m_CopyData)
        UpdateData(data);
    else
        m_Data = data;
}

void GLESVBO::UpdateData(const VertexBufferData& data)
{
    // Tangents never reach this device.
    VertexBufferData copy = data;
    copy.channel[kShaderChannelTangent] = nullptr;

    // The interleaved block, reused while it is large enough (a text mesh changes its size with its text);
    // a new one has the data's room.
    size_t size = CalculateVertexBufferSize(copy);
    // The size fields are unsigned, so a larger mesh is treated as empty. An empty update keeps
    // the block already allocated for later use, but clears the channel pointers below.
    if (size > std::numeric_limits<unsigned>::max())
        size = 0, copy.vertexCount = 0;
    m_BufferSize = m_Buffer != nullptr && size <= m_BufferCapacity ? unsigned(size) : 0;
    if (size > m_BufferCapacity || (m_Buffer == nullptr && size != 0))
    {
        size_t room = size;
        // With 100 vertices in 2400 bytes and room for 150, the block gets 2400 / 100 * 150 = 3600
        // bytes, and later updates up to that size allocate nothing.
        if (copy.roomVertexCount > copy.vertexCount && copy.vertexCount != 0)
            room = std::min<size_t>(size / copy.vertexCount * copy.roomVertexCount, std::numeric_limits<unsigned>::max());
        std::free(m_Buffer);
        m_Buffer = size != 0 ? static_cast<UInt8*>(std::malloc(room)) : nullptr;
        m_BufferSize = m_Buffer != nullptr ? unsigned(size) : 0;
        m_BufferCapacity = m_Buffer != nullptr ? unsigned(room) : 0;
        if (m_Buffer == nullptr && size != 0)
        {
            // Without a block nothing is drawn until the next successful update.
            ErrorString("Out of memory while copying vertex data.");
            // The old block is already freed, so no channel may keep pointing into it. The index
            // fields stay as they were.
            for (int i = 0; i < kShaderChannelCount; ++i)
            {
                m_Data.channel[i] = nullptr;
                m_Data.channelStrides[i] = 0;
            }
            m_Data.vertexCount = 0;
            return;
        }
    }

    // Interleave, then point the channels into the block.
    UInt16* indices = m_Data.indices;
    int indexKind = m_Data.indexKind;
    unsigned indexCount = m_Data.indexCount;
    // This assignment also overwrites the index fields with those of the vertex data, hence the
    // saved values put back after it.
    m_Data = copy;
    m_Data.indices = indices;
    m_Data.indexKind = indexKind;
    m_Data.indexCount = indexCount;
    bool const filled = m_Buffer != nullptr && size != 0;
    unsigned stride = filled ? CopyVertexDataIntoStridedBuffer(copy, m_Buffer) : 0;
    unsigned offset = 0;
    // Offsets advance only for channels present: if the first two take 12 bytes each, the third
    // starts at 24. The order must match the one CopyVertexDataIntoStridedBuffer writes.
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if (copy.channel[i] != nullptr && filled)
        {
            m_Data.channel[i] = m_Buffer + offset;
            m_Data.channelStrides[i] = UInt16(stride);
            offset += kChannelVertexSize[i];
        }
        else
        {
            m_Data.channel[i] = nullptr;
            m_Data.channelStrides[i] = 0;
        }
    }
}

// The array is not copied, so it must stay allocated while draws can still read it.
void GLESVBO::UpdateIndexData(const VertexBufferData& data)
{
    m_Data.indices = data.indices;
    m_Data.indexKind = data.indexKind;
    m_Data.indexCount = data.indexCount;
}

// The range starts at a byte offset into 16-bit indices, so an odd offset is refused. For example,
// offset 12 with 6 indices covers indices 6 to 11 and needs an indexCount of at least 12; the sum
// is 64-bit so that it cannot wrap.
void GLESVBO::Draw(const Glazewerk::ChannelAssigns& channels, unsigned firstIndexByte, unsigned indexCount,
                   unsigned topology, unsigned triangleCount, unsigned vertexCount, int excludedComponents)
{
    if (m_Data.indices == nullptr)
        return;
    // The range must lie inside the mesh's indices.
    if ((firstIndexByte & 1) != 0 || UInt64(firstIndexByte / 2) + indexCount > m_Data.indexCount)
    {
        ErrorString("Index range of the draw lies outside the mesh's index data.");
        return;
    }
    // Inputs, texture matrices, then the draw.
    SetupVertexInput(channels, m_Data.channel, m_Data.channelStrides,
                     unsigned(excludedComponents));
    GfxDevice& device = GetGfxDevice();
    device.BeforeDrawCall();
    // The ticks enclose only the GL call, not the input setup. A draw that DrawsToTarget holds
    // back is still counted in the statistics.
    UInt64 t0 = GfxDeviceStats::GetDrawTicks();
    if (device.DrawsToTarget())
        g_GL->DrawElements(topology == 0 ? GL_TRIANGLES : GL_TRIANGLE_STRIP, GLsizei(indexCount), GL_UNSIGNED_SHORT,
                           reinterpret_cast<const UInt8*>(m_Data.indices) + firstIndexByte);
    UInt64 t1 = GfxDeviceStats::GetDrawTicks();
    device.GetStats().AddDraw(int(triangleCount), int(vertexCount), t1 - t0);
}

// The channel pointers handed out lead into the block itself, so writes through them reach the
// next draw without a copy at unmap. They become stale once an update replaces the block.
bool GLESVBO::MapVertexBuffer(VertexBufferData* out)
{
    m_IsMapped = true;
    *out = m_Data;
    return true;
}

void GLESVBO::UnmapVertexBuffer()
{
    m_IsMapped = false;
}
