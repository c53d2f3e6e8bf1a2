#pragma once

// The runtime property sheet: floats, vectors (colours are vectors), matrices and texture
// environments, each table keyed by interned name. Materials, parsed shaders and the global state
// hold one; passes read their values by name. A sheet also remembers where the look-ups a parsed
// shader made through it ended (its own tables or the global sheets), so a pass drawn again reads its
// values without searching.

#include <map>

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

    typedef std::map<FastPropertyName, float> Floats;
    typedef std::map<FastPropertyName, Vector4f> Vectors;
    typedef std::map<FastPropertyName, Matrix4x4f> Matrices;
    typedef std::map<FastPropertyName, TexEnvProperty> TexEnvs;

    PropertySheet() {}
    PropertySheet(const PropertySheet& other);
    PropertySheet& operator=(const PropertySheet&) = delete;
    virtual ~PropertySheet();

    void SetFloat(FastPropertyName name, float value) { Entry(m_Floats, name) = value; }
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

    // A look-up remembered by this sheet: the address of the value it found (a value of this sheet or
    // of a global sheet, or a shared default), or null when none is remembered. Remembered look-ups
    // hold while no sheet gains or loses an entry and the same global sheets are installed: any such
    // change (LayoutChanged) forgets them all, and values written in place are read through them.
    enum LookupKind
    {
        kLookupFloat,
        kLookupVector,
        kLookupMatrix,
        kLookupKindCount
    };
    const void* RecallLookup(LookupKind kind, FastPropertyName name) const;
    void RememberLookup(LookupKind kind, FastPropertyName name, const void* value) const;
    static void LayoutChanged() { ++s_LayoutVersion; }
    static UInt32 GetLayoutVersion() { return s_LayoutVersion; }

protected:
    // The table's entry of the name, added (and every remembered look-up forgotten) when missing.
    template <class Table> static typename Table::mapped_type& Entry(Table& table, FastPropertyName name)
    {
        std::pair<typename Table::iterator, bool> found = table.try_emplace(name);
        if (found.second)
            LayoutChanged();
        return found.first->second;
    }

    // Links dst's texel-size vector as src's is linked, copying its value.
    void SetupTexelSizeLink(FastPropertyName name, TexEnvProperty& dst, const TexEnvProperty& src);
    Vector4f& GetOrCreateTexelSize(FastPropertyName name);
    void BindTexture(FastPropertyName name, SInt32 textureID, const float* placement);

    Floats m_Floats;
    Vectors m_Vectors;
    Matrices m_Matrices;
    TexEnvs m_TexEnvs;

private:
    enum
    {
        kLookupCapacity = 8
    };
    struct Lookup
    {
        SInt32 key; // name index times the kind count, plus the kind
        const void* value;
    };
    static UInt32 s_LayoutVersion;
    // Remembered look-ups, for the layout version they were made under (0: none).
    mutable UInt32 m_LookupVersion = 0;
    mutable int m_LookupCount = 0;
    mutable Lookup m_Lookups[kLookupCapacity];
};

} // namespace Glazewerk
