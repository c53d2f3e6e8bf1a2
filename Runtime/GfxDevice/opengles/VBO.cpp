// Channel tables and the interleaving helpers of the vertex buffers.

#include "Runtime/GfxDevice/opengles/VBO.h"

#include <cstring>

#include "Runtime/GfxDevice/opengles/GLESFunctions.h"

// These tables share one channel index and have to agree: channel 0 is 3 floats, so 12 bytes, and
// channel 2 is 4 unsigned bytes, so 4. Both functions below skip channels with a null pointer, so
// the size from the first is exactly what the second writes.
const int kChannelVertexSize[kShaderChannelCount] = {12, 12, 4, 8, 8, 16};
const int kChannelSizes[kShaderChannelCount] = {3, 3, 4, 2, 2, 4};
const unsigned int kChannelTypes[kShaderChannelCount] = {GL_FLOAT, GL_FLOAT, GL_UNSIGNED_BYTE,
                                                         GL_FLOAT, GL_FLOAT, GL_FLOAT};

size_t CalculateVertexBufferSize(const VertexBufferData& data)
{
    size_t stride = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if (data.channel[i] != nullptr)
            stride += kChannelVertexSize[i];
    }
    return stride * size_t(data.vertexCount);
}

unsigned CopyVertexDataIntoStridedBuffer(const VertexBufferData& data, void* destination)
{
    unsigned stride = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if (data.channel[i] != nullptr)
            stride += kChannelVertexSize[i];
    }
    UInt8* out = static_cast<UInt8*>(destination);
    unsigned offset = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if (data.channel[i] == nullptr)
            continue;
        const UInt8* src = static_cast<const UInt8*>(data.channel[i]);
        unsigned size = kChannelVertexSize[i];
        // A source stride of 0 means the channel is tightly packed.
        unsigned srcStride = data.channelStrides[i] != 0 ? data.channelStrides[i] : size;
        // With only channels 0 and 2 present the stride is 16, so channel 2 of vertex 2 lands at 2
        // × 16 + 12 = 44.
        for (unsigned v = 0; v < data.vertexCount; ++v)
            std::memcpy(out + size_t(v) * stride + offset, src + size_t(v) * srcStride, size);
        offset += size;
    }
    return stride;
}
