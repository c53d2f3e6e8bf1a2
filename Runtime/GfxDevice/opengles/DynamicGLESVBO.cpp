// The shared per-frame geometry buffer.

#include "Runtime/GfxDevice/opengles/DynamicGLESVBO.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/VertexInputGLES.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Small chunks (a text's quads, a trail, a particle system of a few dozen) all fit the smallest block, so
// one growing from frame to frame keeps taking the blocks it gave back instead of new, larger ones.
size_t const kSmallestBlock = 4096;
// Spare blocks kept over presents (the lists keep room for twice as many).
size_t const kKeptSpareBlocks = 32;

unsigned StrideOfMask(unsigned mask)
{
    unsigned stride = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if (mask & (1u << i))
            stride += kChannelVertexSize[i];
    }
    return stride;
}
} // namespace

DynamicGLESVBO::DynamicGLESVBO()
    : m_QuadsIB(nullptr), m_VB(nullptr), m_IB(nullptr), m_LastRenderMode(kDrawIndexedTriangles),
      m_VertexCapacity(0), m_IndexCapacity(0), m_VBSize(0), m_IBSize(0)
{
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        m_ChunkChannels[i] = nullptr;
        m_ChunkStrides[i] = 0;
    }
    m_Retired.reserve(2 * kKeptSpareBlocks);
    m_Spare.reserve(3 * kKeptSpareBlocks);
}

DynamicGLESVBO::~DynamicGLESVBO()
{
    std::free(m_VB);
    std::free(m_IB);
    std::free(m_QuadsIB);
    for (const Block& block : m_Retired)
        std::free(block.data);
    for (const Block& block : m_Spare)
        std::free(block.data);
}

void* DynamicGLESVBO::TakeBlock(size_t size, size_t* outSize)
{
    size_t best = m_Spare.size();
    for (size_t i = 0; i < m_Spare.size(); ++i)
    {
        if (m_Spare[i].size >= size && (best == m_Spare.size() || m_Spare[i].size < m_Spare[best].size))
            best = i;
    }
    if (best != m_Spare.size())
    {
        Block block = m_Spare[best];
        m_Spare[best] = m_Spare.back();
        m_Spare.pop_back();
        *outSize = block.size;
        return block.data;
    }
    // New blocks come in powers of two, so a chunk that grows a little each frame (a trail) reuses the
    // block the frame before last gave back
    size_t rounded = kSmallestBlock;
    while (rounded < size && rounded <= (SIZE_MAX >> 1))
        rounded <<= 1;
    if (rounded < size)
        rounded = size;
    void* data = std::malloc(rounded);
    *outSize = data != nullptr ? rounded : 0;
    return data;
}

void DynamicGLESVBO::Retire(void* data, size_t size)
{
    if (data != nullptr)
        m_Retired.push_back(Block{data, size});
}

void DynamicGLESVBO::FramePresented()
{
    // The blocks replaced this frame join the spare ones; past the kept count the oldest spares go, so a
    // frame of more chunks than the one before takes blocks kept from earlier frames
    m_Spare.insert(m_Spare.end(), m_Retired.begin(), m_Retired.end());
    m_Retired.clear();
    if (m_Spare.size() > kKeptSpareBlocks)
    {
        size_t const excess = m_Spare.size() - kKeptSpareBlocks;
        for (size_t i = 0; i < excess; ++i)
            std::free(m_Spare[i].data);
        m_Spare.erase(m_Spare.begin(), m_Spare.begin() + excess);
    }
}

bool DynamicGLESVBO::GetChunk(unsigned channelMask, unsigned maxVertices, unsigned maxIndices, RenderMode mode,
                              void** outVB, void** outIB)
{
    // Only the six channels exist.
    channelMask &= (1u << kShaderChannelCount) - 1;
    m_LendedChunk = true;
    m_LastRenderMode = mode;
    unsigned capacity = maxVertices != 0 ? maxVertices : 8;
    m_LastChunkChannels = channelMask;
    m_LastChunkStride = StrideOfMask(channelMask);
    m_LastChunkVertices = m_LastChunkIndices = 0;

    // A new vertex block; the old one may still be read by GL until the frame is presented.
    Retire(m_VB, m_VBSize);
    m_VB = nullptr;
    m_VertexCapacity = 0;
    size_t vbSize = size_t(m_LastChunkStride) * capacity;
    m_VB = static_cast<UInt8*>(TakeBlock(vbSize != 0 ? vbSize : 1, &m_VBSize));
    if (m_VB == nullptr)
    {
        m_LastChunkChannels = 0;
        return false;
    }
    m_VertexCapacity = capacity;
    *outVB = m_VB;

    // The index block, only when indices are asked for.
    if (maxIndices != 0)
    {
        Retire(m_IB, m_IBSize);
        m_IB = static_cast<UInt16*>(TakeBlock(size_t(maxIndices) * sizeof(UInt16), &m_IBSize));
        m_IndexCapacity = 0;
        if (m_IB == nullptr)
        {
            m_LastChunkChannels = 0;
            return false;
        }
        m_IndexCapacity = maxIndices;
        if (outIB != nullptr)
            *outIB = m_IB;
    }
    return true;
}

void DynamicGLESVBO::ReleaseChunk(unsigned actualVertices, unsigned actualIndices)
{
    m_LendedChunk = false;
    // More than was lent would make GL read past the blocks.
    if (actualVertices > m_VertexCapacity || (m_LastRenderMode == kDrawIndexedTriangles && actualIndices > m_IndexCapacity))
    {
        ErrorString("Dynamic vertex buffer chunk released with more vertices or indices than were requested.");
        actualVertices = 0;
        actualIndices = 0;
    }
    m_LastChunkVertices = actualVertices;
    m_LastChunkIndices = actualIndices;
    if (actualVertices == 0 || (m_LastRenderMode == kDrawIndexedTriangles && actualIndices == 0))
    {
        m_LastChunkChannels = 0;
        return;
    }
    // Channel pointers into the block; channels not in the chunk have no data (earlier chunks' blocks
    // are released after the present).
    unsigned offset = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        m_ChunkStrides[i] = UInt16(m_LastChunkStride);
        if (m_LastChunkChannels & (1u << i))
        {
            m_ChunkChannels[i] = m_VB + offset;
            offset += kChannelVertexSize[i];
        }
        else
            m_ChunkChannels[i] = nullptr;
    }
}

void DynamicGLESVBO::DrawChunk(const Glazewerk::ChannelAssigns& channels)
{
    if (m_LastChunkChannels == 0 || m_LendedChunk)
        return;
    if (m_LastRenderMode == kDrawQuads)
    {
        DrawQuads(channels);
        return;
    }
    if (m_LastRenderMode != kDrawIndexedTriangles && m_LastRenderMode != kDrawTriangleStrip)
        return;

    // Inputs, texture matrices, then the draw.
    SetupVertexInput(channels, m_ChunkChannels, m_ChunkStrides, 0);
    GfxDevice& device = GetGfxDevice();
    device.BeforeDrawCall();
    UInt64 t0 = GfxDeviceStats::GetDrawTicks();
    int triangles;
    const bool draws = device.DrawsToTarget();
    if (m_LastRenderMode == kDrawIndexedTriangles)
    {
        if (draws)
            g_GL->DrawElements(GL_TRIANGLES, GLsizei(m_LastChunkIndices), GL_UNSIGNED_SHORT, m_IB);
        triangles = int(m_LastChunkIndices / 3);
    }
    else
    {
        if (draws)
            g_GL->DrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(m_LastChunkVertices));
        triangles = m_LastChunkVertices >= 2 ? int(m_LastChunkVertices - 2) : 0;
    }
    UInt64 t1 = GfxDeviceStats::GetDrawTicks();
    device.GetStats().AddDraw(triangles, int(m_LastChunkVertices), t1 - t0);
}

void DynamicGLESVBO::DrawQuads(const Glazewerk::ChannelAssigns& channels)
{
    // The shared quad indices: (v+1, v+2, v), (v+2, v+3, v) for the quad starting at vertex v.
    if (m_QuadsIB == nullptr)
    {
        m_QuadsIB = static_cast<UInt16*>(std::malloc(kQuadIndexCount * sizeof(UInt16)));
        if (m_QuadsIB == nullptr)
        {
            ErrorString("Out of memory while building the quad index buffer.");
            return;
        }
        UInt16* ib = m_QuadsIB;
        for (unsigned q = 0; q < kMaxQuads; ++q)
        {
            UInt16 v = UInt16(q * 4);
            *ib++ = UInt16(v + 1);
            *ib++ = UInt16(v + 2);
            *ib++ = v;
            *ib++ = UInt16(v + 2);
            *ib++ = UInt16(v + 3);
            *ib++ = v;
        }
    }

    // Whole quads only; a chunk larger than the index buffer is drawn in pieces of at most kMaxQuads.
    unsigned quads = m_LastChunkVertices / 4;
    GfxDevice& device = GetGfxDevice();
    for (unsigned first = 0; first < quads; first += kMaxQuads)
    {
        unsigned count = quads - first < unsigned(kMaxQuads) ? quads - first : unsigned(kMaxQuads);
        void* pieceChannels[kShaderChannelCount];
        size_t pieceOffset = size_t(first) * 4 * m_LastChunkStride;
        for (int i = 0; i < kShaderChannelCount; ++i)
            pieceChannels[i] = m_ChunkChannels[i] != nullptr ? static_cast<UInt8*>(m_ChunkChannels[i]) + pieceOffset
                                                             : nullptr;
        SetupVertexInput(channels, pieceChannels, m_ChunkStrides, 0);
        device.BeforeDrawCall();
        UInt64 t0 = GfxDeviceStats::GetDrawTicks();
        if (device.DrawsToTarget())
            g_GL->DrawElements(GL_TRIANGLES, GLsizei(count * 6), GL_UNSIGNED_SHORT, m_QuadsIB);
        UInt64 t1 = GfxDeviceStats::GetDrawTicks();
        device.GetStats().AddDraw(int(count * 2), int(count * 4), t1 - t0);
    }
}
