#pragma once

// The shared per-frame buffer for generated geometry (particles, lines, text, GUI quads): each chunk
// is written into a block of client memory of its own; replaced blocks are kept until the frame is
// presented (GL may still read them) and then, with a few spares from earlier frames, serve the next
// frames' chunks, so a steady frame allocates nothing; quads draw through one prebuilt index buffer.

#include "Runtime/GfxDevice/opengles/VBO.h"

#include <vector>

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

    // The device calls it after each present: blocks retired during the frame may be reused, those
    // the frame did not reuse are freed.
    void FramePresented();

    unsigned GetVertexCapacity() const { return m_VertexCapacity; }
    // Blocks replaced since the last present.
    size_t GetRetiredBlockCount() const { return m_Retired.size(); }
    size_t GetSpareBlockCount() const { return m_Spare.size(); }
    const UInt16* GetQuadsIndexBuffer() const { return m_QuadsIB; }

private:
    struct Block
    {
        void* data;
        size_t size;
    };

    void DrawQuads(const Glazewerk::ChannelAssigns& channels);
    // A block of at least size bytes: the smallest reusable one that fits, else a new one (null when
    // out of memory).
    void* TakeBlock(size_t size, size_t* outSize);
    void Retire(void* data, size_t size);

    void* m_ChunkChannels[kShaderChannelCount];
    UInt16 m_ChunkStrides[kShaderChannelCount];
    UInt16* m_QuadsIB;
    UInt8* m_VB;
    UInt16* m_IB;
    RenderMode m_LastRenderMode;
    unsigned m_VertexCapacity;
    unsigned m_IndexCapacity;
    size_t m_VBSize;
    size_t m_IBSize;
    std::vector<Block> m_Retired; // replaced this frame
    std::vector<Block> m_Spare;   // replaced before the last present: free to reuse (the oldest first)
};
