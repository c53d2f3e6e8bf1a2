#pragma once

// A mesh's vertex buffer in client memory: the vertices are copied into one interleaved block
// (reused while it is large enough), the indices stay owned by the mesh.

#include "Runtime/GfxDevice/opengles/VBO.h"

class GLESVBO : public VBO
{
public:
    GLESVBO();
    ~GLESVBO() override;

    void UpdateVertexData(const VertexBufferData& data) override;
    void UpdateIndexData(const VertexBufferData& data) override;
    void Draw(const Glazewerk::ChannelAssigns& channels, unsigned firstIndexByte, unsigned indexCount,
              unsigned topology, unsigned triangleCount, unsigned vertexCount, int excludedComponents) override;
    bool MapVertexBuffer(VertexBufferData* out) override;
    void UnmapVertexBuffer() override;
    bool IsVertexBufferLost() const override { return false; }

    const VertexBufferData& GetData() const { return m_Data; }
    const void* GetBuffer() const { return m_Buffer; }
    unsigned GetBufferSize() const { return m_BufferSize; }

private:
    void UpdateData(const VertexBufferData& data);

    bool m_IsMapped;
    bool m_CopyData;
    VertexBufferData m_Data;
    UInt8* m_Buffer;
    unsigned m_BufferSize;     // in use
    unsigned m_BufferCapacity; // allocated
};
