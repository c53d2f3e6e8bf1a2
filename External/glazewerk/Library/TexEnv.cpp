// Texture environments: reset values, texture binding and the texture matrix built from scale,
// offset and rotation. Every change advances the change count, which lets the device skip an
// environment it set up last time.

#include "External/glazewerk/Library/TexEnv.h"

#include <cmath>

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/TextureHooks.h"

namespace Glazewerk
{

namespace
{
// Keeps the state of a texture unit and tells when it has changed. Each environment draws a number
// from this counter as its cache identity, and setters advance its change count, so the two
// numbers together name one state. Scale, offset and rotation are kept as plain values and also
// written into m_Matrix: element by element while the rotation is zero, through
// CalculateFullMatrix otherwise. A list node ties the environment to the texture it shows, so that
// the texture can reach it later.
SInt32 s_CacheInstanceCounter = 1;

Matrix4x4f IdentityMatrix()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}
} // namespace

const char* GetTextureDimensionName(int dimension)
{
    static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "2D rectangle", "any"};
    // The bounds match the seven names. 1 has a name here although TextureDimension has no value
    // for it.
    if (dimension < 0 || dimension > 6)
        return "NONE";
    return kNames[dimension];
}

TexEnvProperty::TexEnvProperty()
    : matrix(IdentityMatrix()), declaredDimension(kTexDimAny), usedDimension(kTexDimAny), texGen(kTexGenNone),
      hasMatrix(false), lightmapMode(false)
{
}

// The count must be set before Reset runs, because Reset adds to it: a new environment starts at
// 2.
TexEnv::TexEnv() : m_TextureNode(this), m_CacheID(s_CacheInstanceCounter++), m_ChangeCount(0)
{
    Reset();
}

// The delegated constructor resets everything first, so texture, scale, offset and rotation keep
// their defaults here. A declared matrix goes into m_Matrix alone; m_ScaleOffset stays at 1, 1, 0,
// 0.
TexEnv::TexEnv(const TexEnvProperty& property) : TexEnv()
{
    m_UsedDimension = property.usedDimension;
    m_DefaultDimension = property.declaredDimension;
    m_TexGen = property.texGen;
    m_Matrix = property.matrix;
    m_MatrixName = property.matrixName;
    m_IsIdentity = !property.hasMatrix;
    m_LightmapMode = property.lightmapMode;
    m_DefaultTextureName = property.defaultTextureName;
}

// The node is built around this rather than copied, since its data must point at the new
// environment and its links belong to the source's place in the list.
TexEnv::TexEnv(const TexEnv& o)
    : m_UsedDimension(o.m_UsedDimension), m_DefaultDimension(o.m_DefaultDimension), m_TextureID(o.m_TextureID),
      m_DeviceTexture(o.m_DeviceTexture), m_TextureNode(this), m_MipBias(o.m_MipBias), m_MatrixName(o.m_MatrixName),
      m_Matrix(o.m_Matrix), m_Rotation(o.m_Rotation), m_IsIdentity(o.m_IsIdentity), m_LightmapMode(o.m_LightmapMode),
      m_TexGen(o.m_TexGen), m_DefaultTextureName(o.m_DefaultTextureName), m_CacheID(s_CacheInstanceCounter++),
      m_ChangeCount(0)
{
    for (int i = 0; i < 2; ++i)
        m_UVScale[i] = o.m_UVScale[i];
    for (int i = 0; i < 4; ++i)
    {
        m_ScaleOffset[i] = o.m_ScaleOffset[i];
        m_AppliedScaleOffset[i] = o.m_AppliedScaleOffset[i];
    }
    // Joins through the source's neighbour in the list, so the texture need not be looked up.
    if (o.m_TextureNode.IsInList())
        List::insert(*o.m_TextureNode.next, m_TextureNode);
}

TexEnv::~TexEnv()
{
    // The texture walks its list to pass on changes, so a destroyed environment must not stay in
    // it.
    m_TextureNode.RemoveFromList();
}

void TexEnv::Reset()
{
    m_DefaultDimension = kTexDimAny;
    m_DefaultTextureName = FastPropertyName();
    m_TextureID = 0;
    m_DeviceTexture = 0;
    m_TexGen = kTexGenNone;
    m_UsedDimension = kTexDimNone;
    m_UVScale[0] = m_UVScale[1] = 1.0f;
    m_MipBias = 0.0f;
    m_TextureNode.RemoveFromList();
    m_Matrix.SetIdentity();
    m_IsIdentity = true;
    m_MatrixName = FastPropertyName();
    m_ScaleOffset[0] = m_ScaleOffset[1] = 1.0f;
    m_ScaleOffset[2] = m_ScaleOffset[3] = 0.0f;
    for (int i = 0; i < 4; ++i)
        m_AppliedScaleOffset[i] = m_ScaleOffset[i];
    m_Rotation = 0.0f;
    m_LightmapMode = false;
    m_ChangeCount += 2;
}

void TexEnv::SetTextureInfo(SInt32 instanceID, SInt32 deviceTexture, int dimension)
{
    // The global texture is looked up during this call and the result is stored.
    m_DeviceTexture = deviceTexture != 0 ? deviceTexture : FindGlobalTexture(m_DefaultTextureName);
    // These defaults stand when the instance ID describes no texture.
    m_UVScale[0] = m_UVScale[1] = 1.0f;
    m_TextureID = instanceID;
    m_UsedDimension = dimension;
    TextureFacts facts;
    if (DescribeTexture(instanceID, facts))
    {
        m_UVScale[0] = facts.uvScaleX;
        m_UVScale[1] = facts.uvScaleY;
        m_MipBias = facts.mipBias;
        if (facts.texEnvs != nullptr)
            facts.texEnvs->push_back(m_TextureNode);
    }
    else
        m_TextureNode.RemoveFromList();
    Changed();
}

void TexEnv::OverrideTextureInfo(SInt32 deviceTexture, float uScale, float vScale)
{
    m_DeviceTexture = deviceTexture;
    m_MipBias = 0.0f;
    // Leaving the list keeps the former texture's later UV scale and mip bias changes from
    // overwriting the values set here.
    m_TextureNode.RemoveFromList();
    m_UVScale[0] = uScale;
    m_UVScale[1] = vScale;
    Changed();
}

void TexEnv::SetTexGen(int mode)
{
    m_TexGen = mode;
    Changed();
}

// Clears the matrix name, so the given matrix replaces a named one. Scale, offset and rotation
// values are left as they were, and the identity flag goes off without a look at the matrix's
// contents.
void TexEnv::SetTextureMatrix(const Matrix4x4f& matrix)
{
    m_Matrix = matrix;
    m_MatrixName = FastPropertyName();
    m_IsIdentity = false;
    Changed();
}

void TexEnv::SetMatrixName(FastPropertyName name)
{
    m_MatrixName = name;
    m_IsIdentity = false;
    Changed();
}

void TexEnv::ClearMatrix()
{
    m_Matrix.SetIdentity();
    m_MatrixName = FastPropertyName();
    m_IsIdentity = true;
    m_ScaleOffset[0] = m_ScaleOffset[1] = 1.0f;
    m_ScaleOffset[2] = m_ScaleOffset[3] = 0.0f;
    m_Rotation = 0.0f;
    Changed();
}

void TexEnv::SetTextureScale(float x, float y)
{
    // Values within 1e-6 of 1 are snapped to exactly 1. The identity flag is not turned back on,
    // since an offset, rotation or other matrix may still be in force: after (2, 1) and then (1,
    // 1) it stays false until ClearMatrix or Reset.
    if (std::fabs(x - 1.0f) < 1e-6f && std::fabs(y - 1.0f) < 1e-6f)
        x = y = 1.0f;
    else
        m_IsIdentity = false;
    m_ScaleOffset[0] = x;
    m_ScaleOffset[1] = y;
    // Without rotation the scale is just two diagonal elements. With it, sine and cosine mix scale
    // and offset into several elements, so the matrix is rebuilt.
    if (m_Rotation == 0.0f)
    {
        m_Matrix.Get(0, 0) = x;
        m_Matrix.Get(1, 1) = y;
    }
    else
        CalculateFullMatrix();
    Changed();
}

void TexEnv::SetTextureOffset(float x, float y)
{
    if (std::fabs(x) < 1e-6f && std::fabs(y) < 1e-6f)
        x = y = 0.0f;
    else
        m_IsIdentity = false;
    m_ScaleOffset[2] = x;
    m_ScaleOffset[3] = y;
    if (m_Rotation == 0.0f)
    {
        m_Matrix.Get(0, 3) = x;
        m_Matrix.Get(1, 3) = y;
        m_Matrix.Get(2, 3) = 0.0f;
    }
    else
        CalculateFullMatrix();
    Changed();
}

// Goes through the full calculation even for 0 degrees, which clears the off-diagonal elements an
// earlier rotation left behind.
void TexEnv::SetTextureRotation(float degrees)
{
    m_Rotation = degrees;
    m_IsIdentity = false;
    CalculateFullMatrix();
    Changed();
}

void TexEnv::SetTextureScaleAndOffsetIndexed(int index, float value)
{
    // 0 and 1 are the scale, 2 and 3 the offset. Another index changes nothing, not even the
    // change count. Unlike the paired setters, values are not snapped and the identity flag goes
    // off for defaults too.
    if (index < 0 || index > 3)
        return;
    m_IsIdentity = false;
    m_ScaleOffset[index] = value;
    if (m_Rotation == 0.0f)
    {
        m_Matrix.Get(0, 0) = m_ScaleOffset[0];
        m_Matrix.Get(1, 1) = m_ScaleOffset[1];
        m_Matrix.Get(0, 3) = m_ScaleOffset[2];
        m_Matrix.Get(1, 3) = m_ScaleOffset[3];
    }
    else
        CalculateFullMatrix();
    Changed();
}

void TexEnv::CalculateFullMatrix()
{
    // Degrees to radians. With 90 degrees, scale (2, 1) and offset (0.5, 0), c is about 0 and s
    // about 1, so (u, v) maps to about (v, -2u - 0.5): scale and offset apply first, then the
    // rotation.
    float r = m_Rotation / 360.0f * 2.0f * 3.1415927f;
    float c = std::cos(r), s = std::sin(r);
    Matrix4x4f scale = m_Matrix;
    scale.Get(0, 0) = m_ScaleOffset[0];
    scale.Get(1, 1) = m_ScaleOffset[1];
    scale.Get(0, 3) = m_ScaleOffset[2];
    scale.Get(1, 3) = m_ScaleOffset[3];
    // Removes the previous rotation's terms; otherwise they would be rotated again with the new
    // angle.
    scale.Get(0, 1) = scale.Get(1, 0) = 0.0f;
    Matrix4x4f rotate;
    rotate.SetIdentity();
    rotate.Get(0, 0) = c;
    rotate.Get(0, 1) = s;
    rotate.Get(1, 0) = -s;
    rotate.Get(1, 1) = c;
    m_Matrix = rotate * scale;
    Changed();
}

} // namespace Glazewerk
