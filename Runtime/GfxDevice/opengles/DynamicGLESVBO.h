#pragma once

// The shared per-frame buffer for generated geometry (particles, lines, text, GUI quads): each chunk
// is written into freshly allocated client memory; replaced blocks are freed after the frame is
// presented, and quads draw through one prebuilt index buffer.

#include "Runtime/GfxDevice/opengles/VBO.h"

class DynamicGLESVBO : public DynamicVBO
{
public:
    // The shared quad index buffer's capacity.
    enum
    {
        kMaxQuads = 16380,
        kMaxQuadVertices = kMaxQuads * 4,
        kQuadIndexCount = kMaxQuads * 6
    };

    DynamicGLESVBO();
    ~DynamicGLESVBO() override;

    bool GetChunk(unsigned channelMask, unsigned maxVertices, unsigned maxIndices, RenderMode mode, void** outVB,
                  void** outIB) override;
    void ReleaseChunk(unsigned actualVertices, unsigned actualIndices) override;
    void DrawChunk(const Glazewerk::ChannelAssigns& channels) override;

    unsigned GetVertexCapacity() const { return m_VertexCapacity; }
    const UInt16* GetQuadsIndexBuffer() const { return m_QuadsIB; }

private:
    void DrawQuads(const Glazewerk::ChannelAssigns& channels);

    void* m_ChunkChannels[kShaderChannelCount];
    UInt16 m_ChunkStrides[kShaderChannelCount];
    UInt16* m_QuadsIB;
    UInt8* m_VB;
    UInt16* m_IB;
    RenderMode m_LastRenderMode;
    unsigned m_VertexCapacity;
    unsigned m_IndexCapacity;
};
