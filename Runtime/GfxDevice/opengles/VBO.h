#pragma once

// The vertex buffer interfaces the renderers draw through: a per-mesh buffer (VBO) and the shared
// per-frame buffer for generated geometry (DynamicVBO), with the mesh's vertex data descriptor and
// the channel size tables.

#include <cstddef>

#include "Runtime/GfxDevice/opengles/ChannelAssigns.h"
#include "Runtime/Utilities/Types.h"

// Bytes per vertex of each channel, and components and GL types as the device feeds them.
extern const int kChannelVertexSize[kShaderChannelCount];
extern const int kChannelSizes[kShaderChannelCount];
extern const unsigned int kChannelTypes[kShaderChannelCount];

enum IndexKind
{
    kIndexKindTriangles = 0,
    kIndexKindStrip = 1
};

// A mesh's vertex data as the mesh hands it over: per-channel pointers and strides, 16-bit indices.
struct VertexBufferData
{
    void* channel[kShaderChannelCount] = {};
    UInt16 channelStrides[kShaderChannelCount] = {};
    UInt16* indices = nullptr;
    int indexKind = kIndexKindTriangles;
    unsigned vertexCount = 0;
    unsigned indexCount = 0;
    // A block made for the vertices has room for this many (when more than vertexCount): a mesh that
    // grows up to it later keeps its block.
    unsigned roomVertexCount = 0;
};

// The vertex count times the byte sizes of the channels that have data.
size_t CalculateVertexBufferSize(const VertexBufferData& data);
// Writes the vertices interleaved (present channels in channel order); returns the stride.
unsigned CopyVertexDataIntoStridedBuffer(const VertexBufferData& data, void* destination);

class VBO
{
public:
    virtual ~VBO() {}
    virtual void UpdateVertexData(const VertexBufferData& data) = 0;
    virtual void UpdateIndexData(const VertexBufferData& data) = 0;
    // topology 0: indexed triangle list, else indexed strip; triangleCount and vertexCount feed the
    // statistics; excludedComponents is a mask of vertex components left unbound.
    virtual void Draw(const Glazewerk::ChannelAssigns& channels, unsigned firstIndexByte, unsigned indexCount,
                      unsigned topology, unsigned triangleCount, unsigned vertexCount, int excludedComponents) = 0;
    virtual bool MapVertexBuffer(VertexBufferData* out) = 0;
    virtual void UnmapVertexBuffer() = 0;
    virtual bool IsVertexBufferLost() const = 0;
};

class DynamicVBO
{
public:
    enum RenderMode : int
    {
        kDrawIndexedTriangles = 0,
        kDrawTriangleStrip = 1,
        kDrawQuads = 2
    };

    DynamicVBO() : m_LastChunkChannels(0), m_LastChunkStride(0), m_LastChunkVertices(0), m_LastChunkIndices(0),
                   m_LendedChunk(false)
    {
    }
    virtual ~DynamicVBO() {}
    // Lends writable memory for one chunk; false when a block cannot be allocated.
    virtual bool GetChunk(unsigned channelMask, unsigned maxVertices, unsigned maxIndices, RenderMode mode,
                          void** outVB, void** outIB) = 0;
    virtual void ReleaseChunk(unsigned actualVertices, unsigned actualIndices) = 0;
    // Draws the released chunk; may be called again for further passes until the next GetChunk.
    virtual void DrawChunk(const Glazewerk::ChannelAssigns& channels) = 0;

protected:
    unsigned m_LastChunkChannels;
    unsigned m_LastChunkStride;
    unsigned m_LastChunkVertices;
    unsigned m_LastChunkIndices;
    bool m_LendedChunk;
};
