#pragma once

// The runtime property sheet: floats, vectors (colours are vectors), matrices and texture
// environments, each table keyed by interned name. Materials, parsed shaders and the global state
// hold one; passes read their values by name.

#include <map>

#include "External/glazewerk/Library/BlockCache.h"
#include "External/glazewerk/Library/FastPropertyName.h"
#include "External/glazewerk/Library/TexEnv.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

namespace Glazewerk
{

class PropertySheet
{
public:
    struct TexEnvProperty
    {
        TexEnvProperty() : texEnv(nullptr), texelSize(nullptr) {}
        TexEnv* texEnv;      // owned
        Vector4f* texelSize; // the sheet's N_TexelSize vector, or null
    };

    // Entries from the block cache: a parsed shader's sheets take and give back a score of them.
    template <typename T>
    using Table = std::map<FastPropertyName, T, std::less<FastPropertyName>,
                           BlockAllocator<std::pair<const FastPropertyName, T>>>;
    typedef Table<float> Floats;
    typedef Table<Vector4f> Vectors;
    typedef Table<Matrix4x4f> Matrices;
    typedef Table<TexEnvProperty> TexEnvs;

    PropertySheet() {}
    PropertySheet(const PropertySheet& other);
    PropertySheet& operator=(const PropertySheet&) = delete;
    virtual ~PropertySheet();

    void SetFloat(FastPropertyName name, float value) { m_Floats[name] = value; }
    float GetFloat(FastPropertyName name) const;
    const float* FindFloat(FastPropertyName name) const;

    void SetVector(FastPropertyName name, float x, float y, float z, float w);
    void SetVector(FastPropertyName name, const float* four) { SetVector(name, four[0], four[1], four[2], four[3]); }
    // Component i (0-3); an absent vector starts as zero. Other indices change nothing.
    void SetVectorIndexed(FastPropertyName name, int i, float value);
    const Vector4f& GetVector(FastPropertyName name) const;
    const Vector4f* FindVector(FastPropertyName name) const;
    const ColorRGBAf* FindColor(FastPropertyName name) const;

    // Also sets the row vectors N_0 to N_3.
    void SetMatrix(FastPropertyName name, const Matrix4x4f& matrix);
    const Matrix4x4f* GetMatrix(FastPropertyName name) const { return FindMatrix(name); }
    const Matrix4x4f* FindMatrix(FastPropertyName name) const;

    TexEnv* GetTexEnv(FastPropertyName name) const;
    const TexEnvProperty* FindTexEnvProperty(FastPropertyName name) const;
    TexEnvProperty& GetOrCreateTexEnvProperty(FastPropertyName name);
    // Stores a texture property made elsewhere (taking the environment over), replacing one of the name.
    void SetTexEnv(FastPropertyName name, TexEnv* texEnv);
    // Binds the texture with that instance ID (0: none; the environment then falls back to the
    // global texture of its default name).
    void SetTexture(FastPropertyName name, SInt32 textureID);
    void SetTextureWithPlacement(FastPropertyName name, SInt32 textureID, float scaleX, float scaleY, float offsetX,
                                 float offsetY);
    void SetTextureScale(FastPropertyName name, float x, float y);
    void SetTextureOffset(FastPropertyName name, float x, float y);
    void SetTextureRotation(FastPropertyName name, float degrees);
    void SetTextureScaleAndOffsetIndexed(FastPropertyName name, int index, float value);

    bool HasProperty(FastPropertyName name) const;
    void AddSheet(const PropertySheet& other, bool overwrite);
    void LerpProperties(const PropertySheet& a, const PropertySheet& b, float t);

    const Floats& GetFloatsMap() const { return m_Floats; }
    const Vectors& GetVectorsMap() const { return m_Vectors; }
    const Matrices& GetMatricesMap() const { return m_Matrices; }
    const TexEnvs& GetTexEnvsMap() const { return m_TexEnvs; }

protected:
    // Links dst's texel-size vector as src's is linked, copying its value.
    void SetupTexelSizeLink(FastPropertyName name, TexEnvProperty& dst, const TexEnvProperty& src);
    Vector4f& GetOrCreateTexelSize(FastPropertyName name);
    void BindTexture(FastPropertyName name, SInt32 textureID, const float* placement);

    Floats m_Floats;
    Vectors m_Vectors;
    Matrices m_Matrices;
    TexEnvs m_TexEnvs;
};

} // namespace Glazewerk
