#pragma once

// A texture property's value: the bound texture with its dimension, texture-coordinate generation,
// matrix, scale, offset, rotation and mip bias; plus TexEnvProperty, the declaration of a texture
// property as the parser builds it.

#include "External/glazewerk/Library/FastPropertyName.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LinkedList.h"

namespace Glazewerk
{

class TexEnv;

enum TextureDimension
{
    kTexDimNone = 0,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDimRect = 5,
    kTexDimAny = 6
};

enum TexGenMode
{
    kTexGenNone = 0,
    kTexGenSphereMap = 1,
    kTexGenObject = 2,
    kTexGenEyeLinear = 3,
    kTexGenCubeReflect = 4,
    kTexGenCubeNormal = 5
};

// Name of a dimension number in messages ("2D", "cubemap" ...); "NONE" outside 0-6.
const char* GetTextureDimensionName(int dimension);

// The parser's description of a texture property.
struct TexEnvProperty
{
    TexEnvProperty();

    Matrix4x4f matrix;
    FastPropertyName matrixName;
    FastPropertyName defaultTextureName;
    int declaredDimension;
    int usedDimension;
    int texGen;
    bool hasMatrix;
    bool lightmapMode;
};

class TexEnv
{
public:
    TexEnv();
    explicit TexEnv(const TexEnvProperty& property);
    // New cache identity, change count 0; joins the same texture's list.
    TexEnv(const TexEnv& other);
    TexEnv& operator=(const TexEnv&) = delete;
    ~TexEnv();

    void Reset();
    // A device texture of 0 takes the global texture named by the default texture name.
    void SetTextureInfo(SInt32 instanceID, SInt32 deviceTexture, int dimension);
    void OverrideTextureInfo(SInt32 deviceTexture, float uScale, float vScale);
    void SetTexGen(int mode);
    void SetTextureMatrix(const Matrix4x4f& matrix);
    void ClearMatrix();
    void SetTextureScale(float x, float y);
    void SetTextureOffset(float x, float y);
    void SetTextureRotation(float degrees);
    void SetTextureScaleAndOffsetIndexed(int index, float value);
    void CalculateFullMatrix();
    void SetMatrixName(FastPropertyName name);
    // Leaves the list of the texture that shows this environment.
    void RemoveFromTexture() { m_TextureNode.RemoveFromList(); }
    // The bound texture's later mip bias and UV scale changes (the texture walks its list).
    void SetMipBias(float bias)
    {
        m_MipBias = bias;
        Changed();
    }
    // On: the unit shows the current lightmap, when one is set, in place of the texture.
    void SetLightmapMode(bool on)
    {
        m_LightmapMode = on;
        Changed();
    }
    void SetUVScale(float x, float y)
    {
        m_UVScale[0] = x;
        m_UVScale[1] = y;
        Changed();
    }

    // Forces the next apply to set the unit up again.
    void MarkChanged() { Changed(); }
    const float* GetAppliedScaleOffset() const { return m_AppliedScaleOffset; }
    void SetAppliedScaleOffset(const float* v)
    {
        for (int i = 0; i < 4; ++i)
            m_AppliedScaleOffset[i] = v[i];
    }

    int GetUsedDimension() const { return m_UsedDimension; }
    int GetDefaultDimension() const { return m_DefaultDimension; }
    SInt32 GetTextureInstanceID() const { return m_TextureID; }
    SInt32 GetDeviceTexture() const { return m_DeviceTexture; }
    float GetUVScaleX() const { return m_UVScale[0]; }
    float GetUVScaleY() const { return m_UVScale[1]; }
    float GetMipBias() const { return m_MipBias; }
    FastPropertyName GetMatrixName() const { return m_MatrixName; }
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    float GetRotation() const { return m_Rotation; }
    const float* GetScaleOffset() const { return m_ScaleOffset; }
    bool IsMatrixIdentity() const { return m_IsIdentity; }
    bool IsLightmapMode() const { return m_LightmapMode; }
    int GetTexGen() const { return m_TexGen; }
    FastPropertyName GetDefaultTextureName() const { return m_DefaultTextureName; }
    SInt32 GetCacheIdentity() const { return m_CacheID; }
    SInt32 GetChangeCount() const { return m_ChangeCount; }
    bool IsInTextureList() const { return m_TextureNode.IsInList(); }
    // The list node; its data is this environment.
    ListNode<TexEnv*>& GetTextureNode() { return m_TextureNode; }

private:
    void Changed() { ++m_ChangeCount; }

    int m_UsedDimension;
    int m_DefaultDimension;
    SInt32 m_TextureID;
    SInt32 m_DeviceTexture;
    ListNode<TexEnv*> m_TextureNode;
    float m_UVScale[2];
    float m_MipBias;
    FastPropertyName m_MatrixName;
    Matrix4x4f m_Matrix;
    float m_Rotation;
    float m_ScaleOffset[4];
    float m_AppliedScaleOffset[4];
    bool m_IsIdentity;
    bool m_LightmapMode;
    int m_TexGen;
    FastPropertyName m_DefaultTextureName;
    SInt32 m_CacheID;
    SInt32 m_ChangeCount;
};

} // namespace Glazewerk
