#pragma once

// GPU programs made from program texts, shared through a cache by text, and the parameter lists
// that subprograms hand them. The fixed-function device makes no program for any text.

#include <string>
#include <vector>

#include "External/glazewerk/Library/FloatVal.h"

namespace Glazewerk
{

class ChannelAssigns;

class GpuProgramParameters
{
public:
    struct VectorParam
    {
        int index;
        vec4 value;
        int dimension;
        SInt32 textureName; // texture of a scale-and-offset vector, or -1
    };
    struct MatrixParam
    {
        int index;
        FastPropertyName name;
    };
    struct TextureParam
    {
        FastPropertyName name;
        int textureIndex;
    };

    // A four-component parameter whose name ends in "_ST" is the scale-and-offset of that texture.
    void AddVectorParam(int index, int dimension, const char* name, const vec4& value);
    void AddMatrixParam(int index, const char* name);
    void AddTextureParam(const char* name, int dimension, int textureIndex);

    std::vector<VectorParam> vectors;
    std::vector<MatrixParam> matrices;
    std::vector<TextureParam> textures;
};

class GpuProgram
{
public:
    // Kinds 0, 4 vertex; 1, 2, 5 fragment; 3 combined.
    int GetShaderTypesMask() const;
    bool IsSupported() const { return !m_NotSupported; }
    int GetKind() const { return m_Kind; }
    void Retain() { ++m_RefCount; }
    // At the last reference the program leaves the cache and is destroyed.
    void Release();

private:
    friend GpuProgram* CreateGpuProgram(const std::string&, const GpuProgramParameters&, const ChannelAssigns&);
    GpuProgram() : m_RefCount(1), m_Kind(-1), m_Handle(0), m_NotSupported(true) {}

    int m_RefCount;
    std::string m_CacheKey;
    int m_Kind;
    SInt32 m_Handle;
    bool m_NotSupported;
};

// The cached program for the text (a new reference), or null; unusable texts are reported.
GpuProgram* CreateGpuProgram(const std::string& text, const GpuProgramParameters& params,
                             const ChannelAssigns& bindings);
struct GpuProgramCacheStats
{
    int hits;
    int texts;
};
GpuProgramCacheStats GetGpuProgramCacheStats();
void ClearGpuProgramCache();

} // namespace Glazewerk
