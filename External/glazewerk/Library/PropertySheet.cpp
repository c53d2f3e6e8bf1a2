// Property sheet tables and the texture binding rules (texel-size vectors of rectangle textures,
// dimension checks), copying, merging and interpolation of sheets.

#include "External/glazewerk/Library/PropertySheet.h"

#include <string>
#include <unordered_map>

#include "External/glazewerk/Library/TextureHooks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Glazewerk
{

namespace
{
// Keeps named values in four maps and ties textures to the vectors that describe their texel size.
// Map entries stay at one address while they exist, and both the texel-size links and the
// remembered look-ups are plain pointers that rely on this. Adding an entry raises a static
// version shared by all sheets, and a sheet uses its remembered addresses only while its own
// version matches. Texture environments are owned by their entry, so copying and merging clone
// them and then link the texel-size vector again inside the receiving sheet.
struct MatrixPropertys
{
    FastPropertyName rows[4];
};
// Row names of every matrix name set so far, kept for the life of the process.
std::unordered_map<int, MatrixPropertys>& MatrixRowCache()
{
    // Allocated once and not deleted, so no destructor takes it down at exit while sheets may
    // still be in use.
    static std::unordered_map<int, MatrixPropertys>* s_MatrixProps = new std::unordered_map<int, MatrixPropertys>();
    return *s_MatrixProps;
}

// GetVector returns a reference, so the value for a missing name needs storage that outlives the
// call.
const Vector4f kZeroVector(0, 0, 0, 0);

void DeleteTexEnv(PropertySheet::TexEnvProperty& property)
{
    delete property.texEnv; // leaves the texture's list
    property.texEnv = nullptr;
}
} // namespace

// Starts at 1 because a new sheet's m_LookupVersion is 0, which marks it as having nothing
// remembered.
UInt32 PropertySheet::s_LayoutVersion = 1;

PropertySheet::PropertySheet(const PropertySheet& other)
    : m_Floats(other.m_Floats), m_Vectors(other.m_Vectors), m_Matrices(other.m_Matrices)
{
    // The maps are copied as a whole and the textures added with operator[], both bypassing Entry,
    // so the version is raised by hand.
    LayoutChanged();
    for (TexEnvs::const_iterator i = other.m_TexEnvs.begin(); i != other.m_TexEnvs.end(); ++i)
    {
        TexEnvProperty& property = m_TexEnvs[i->first];
        property.texEnv = new TexEnv(*i->second.texEnv);
        // The vectors were copied before this loop, so the link finds the copied texel-size vector
        // instead of adding one.
        SetupTexelSizeLink(i->first, property, i->second);
    }
}

PropertySheet::~PropertySheet()
{
    // Other sheets may remember addresses of values stored here. Raising the version stops them
    // from using those addresses once the maps are gone.
    LayoutChanged();
    for (TexEnvs::iterator i = m_TexEnvs.begin(); i != m_TexEnvs.end(); ++i)
        DeleteTexEnv(i->second);
}

float PropertySheet::GetFloat(FastPropertyName name) const
{
    Floats::const_iterator i = m_Floats.find(name);
    return i != m_Floats.end() ? i->second : 0.0f;
}

const float* PropertySheet::FindFloat(FastPropertyName name) const
{
    Floats::const_iterator i = m_Floats.find(name);
    return i != m_Floats.end() ? &i->second : nullptr;
}

void PropertySheet::SetVector(FastPropertyName name, float x, float y, float z, float w)
{
    Entry(m_Vectors, name) = Vector4f(x, y, z, w);
}

void PropertySheet::SetVectorIndexed(FastPropertyName name, int i, float value)
{
    if (i < 0 || i > 3)
        return;
    Vectors::iterator found = m_Vectors.find(name);
    if (found == m_Vectors.end())
    {
        // Inserted directly to give the three other components a defined zero. This bypasses
        // Entry, hence the LayoutChanged call.
        found = m_Vectors.insert(std::make_pair(name, kZeroVector)).first;
        LayoutChanged();
    }
    found->second[i] = value;
}

const Vector4f& PropertySheet::GetVector(FastPropertyName name) const
{
    const Vector4f* found = FindVector(name);
    return found ? *found : kZeroVector;
}

const Vector4f* PropertySheet::FindVector(FastPropertyName name) const
{
    Vectors::const_iterator i = m_Vectors.find(name);
    return i != m_Vectors.end() ? &i->second : nullptr;
}

const ColorRGBAf* PropertySheet::FindColor(FastPropertyName name) const
{
    // FindColor reinterprets the stored vector, which needs both types to have the same size; a
    // null result passes through the cast unchanged.
    static_assert(sizeof(ColorRGBAf) == sizeof(Vector4f), "colours are stored as vectors");
    return reinterpret_cast<const ColorRGBAf*>(FindVector(name));
}

void PropertySheet::SetMatrix(FastPropertyName name, const Matrix4x4f& m)
{
    // Building and interning four row names for each call would be costly, so they are made once
    // per name index and reused.
    std::unordered_map<int, MatrixPropertys>& cache = MatrixRowCache();
    std::unordered_map<int, MatrixPropertys>::iterator rows = cache.find(name.index);
    if (rows == cache.end())
    {
        MatrixPropertys names;
        std::string base = name.GetName();
        for (int k = 0; k < 4; ++k)
            names.rows[k].Init((base + "_" + char('0' + k)).c_str());
        rows = cache.insert(std::make_pair(name.index, names)).first;
    }
    // The elements are stored column by column, so a row takes every fourth one: row 1 is m[1],
    // m[5], m[9], m[13] and goes to the vector N_1.
    for (int k = 0; k < 4; ++k)
        Entry(m_Vectors, rows->second.rows[k]) = Vector4f(m[k], m[4 + k], m[8 + k], m[12 + k]);
    Entry(m_Matrices, name) = m;
}

const Matrix4x4f* PropertySheet::FindMatrix(FastPropertyName name) const
{
    Matrices::const_iterator i = m_Matrices.find(name);
    return i != m_Matrices.end() ? &i->second : nullptr;
}

TexEnv* PropertySheet::GetTexEnv(FastPropertyName name) const
{
    const TexEnvProperty* property = FindTexEnvProperty(name);
    return property ? property->texEnv : nullptr;
}

const PropertySheet::TexEnvProperty* PropertySheet::FindTexEnvProperty(FastPropertyName name) const
{
    TexEnvs::const_iterator i = m_TexEnvs.find(name);
    return i != m_TexEnvs.end() ? &i->second : nullptr;
}

// The environment in the result is not null: a new entry, or one stored with a null environment,
// gets a fresh one here.
PropertySheet::TexEnvProperty& PropertySheet::GetOrCreateTexEnvProperty(FastPropertyName name)
{
    TexEnvProperty& property = Entry(m_TexEnvs, name);
    if (property.texEnv == nullptr)
        property.texEnv = new TexEnv();
    return property;
}

void PropertySheet::SetTexEnv(FastPropertyName name, TexEnv* texEnv)
{
    TexEnvProperty& property = Entry(m_TexEnvs, name);
    // Passing the environment already stored must not delete it, since it is kept. The texel-size
    // link is dropped either way, though the vector itself stays in the sheet.
    if (property.texEnv != texEnv)
        DeleteTexEnv(property);
    property.texEnv = texEnv;
    property.texelSize = nullptr;
}

Vector4f& PropertySheet::GetOrCreateTexelSize(FastPropertyName name)
{
    // For a texture named _MainTex this is _MainTex_TexelSize. An existing vector of that name is
    // reused with its value; a new one starts as 1, 1, 0, 0.
    FastPropertyName texelName((std::string(name.GetName()) + "_TexelSize").c_str());
    Vectors::iterator i = m_Vectors.find(texelName);
    if (i == m_Vectors.end())
    {
        i = m_Vectors.insert(std::make_pair(texelName, Vector4f(1, 1, 0, 0))).first;
        LayoutChanged();
    }
    return i->second;
}

void PropertySheet::SetupTexelSizeLink(FastPropertyName name, TexEnvProperty& dst, const TexEnvProperty& src)
{
    if (src.texelSize == nullptr)
    {
        dst.texelSize = nullptr;
        return;
    }
    Vector4f value = *src.texelSize;
    // The link must point into this sheet's own vectors. Copying src's pointer would tie it to a
    // sheet that may be destroyed first.
    dst.texelSize = &GetOrCreateTexelSize(name);
    *dst.texelSize = value;
}

void PropertySheet::BindTexture(FastPropertyName name, SInt32 textureID, const float* placement)
{
    TexEnvProperty& property = GetOrCreateTexEnvProperty(name);
    TexEnv& env = *property.texEnv;
    TextureFacts facts;
    // ID 0 and a texture that cannot be described both end as unbound. Scale, offset and any
    // existing texel-size vector keep their values; only the link goes.
    if (textureID == 0 || !DescribeTexture(textureID, facts))
    {
        env.SetTextureInfo(0, 0, kTexDimNone);
        property.texelSize = nullptr;
        return;
    }
    env.SetTextureInfo(textureID, textureID, facts.dimension);
    // A null placement, as SetTexture passes, leaves the environment's scale and offset alone. The
    // array holds scale in 0 and 1, offset in 2 and 3.
    if (placement != nullptr)
    {
        env.SetTextureOffset(placement[2], placement[3]);
        env.SetTextureScale(placement[0], placement[1]);
    }
    // Only rectangle textures get a linked vector: texel size in x and y, width and height in z
    // and w.
    if (facts.dimension == kTexDimRect)
    {
        property.texelSize = &GetOrCreateTexelSize(name);
        *property.texelSize = Vector4f(facts.texelSizeX, facts.texelSizeY, float(facts.glWidth), float(facts.glHeight));
    }
    else
        property.texelSize = nullptr;
    // The check only reports: by now the texture is bound, and it stays bound after a mismatch.
    int declared = env.GetDefaultDimension();
    if (declared != kTexDimAny && declared != facts.dimension)
        ErrorString(Format("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                           GetTextureDimensionName(facts.dimension), GetTextureDimensionName(declared),
                           name.GetName()));
}

void PropertySheet::SetTexture(FastPropertyName name, SInt32 textureID)
{
    BindTexture(name, textureID, nullptr);
}

void PropertySheet::SetTextureWithPlacement(FastPropertyName name, SInt32 textureID, float scaleX, float scaleY,
                                            float offsetX, float offsetY)
{
    const float placement[4] = {scaleX, scaleY, offsetX, offsetY};
    BindTexture(name, textureID, placement);
}

void PropertySheet::SetTextureScale(FastPropertyName name, float x, float y)
{
    GetOrCreateTexEnvProperty(name).texEnv->SetTextureScale(x, y);
}

void PropertySheet::SetTextureOffset(FastPropertyName name, float x, float y)
{
    GetOrCreateTexEnvProperty(name).texEnv->SetTextureOffset(x, y);
}

void PropertySheet::SetTextureRotation(FastPropertyName name, float degrees)
{
    GetOrCreateTexEnvProperty(name).texEnv->SetTextureRotation(degrees);
}

void PropertySheet::SetTextureScaleAndOffsetIndexed(FastPropertyName name, int index, float value)
{
    GetOrCreateTexEnvProperty(name).texEnv->SetTextureScaleAndOffsetIndexed(index, value);
}

const void* PropertySheet::RecallLookup(LookupKind kind, FastPropertyName name) const
{
    if (m_LookupVersion != s_LayoutVersion)
        return nullptr;
    // Kind is below kLookupKindCount, so each pair of index and kind has its own key: with three
    // kinds, index 5 and kLookupVector give 5 * 3 + 1 = 16.
    const SInt32 key = name.index * kLookupKindCount + kind;
    for (int i = 0; i < m_LookupCount; ++i)
        if (m_Lookups[i].key == key)
            return m_Lookups[i].value;
    return nullptr;
}

void PropertySheet::RememberLookup(LookupKind kind, FastPropertyName name, const void* value) const
{
    // Null is RecallLookup's answer for nothing remembered, so a failed search cannot be stored as
    // a result.
    if (name.index < 0 || value == nullptr)
        return;
    // Entries from an older version may hold dead addresses, so the whole list is dropped before
    // the first new one is added.
    if (m_LookupVersion != s_LayoutVersion)
    {
        m_LookupVersion = s_LayoutVersion;
        m_LookupCount = 0;
    }
    // A full list keeps what it holds: the further names are searched each time.
    if (m_LookupCount == kLookupCapacity)
        return;
    m_Lookups[m_LookupCount].key = name.index * kLookupKindCount + kind;
    m_Lookups[m_LookupCount].value = value;
    ++m_LookupCount;
}

bool PropertySheet::HasProperty(FastPropertyName name) const
{
    return m_Floats.count(name) || m_Vectors.count(name) || m_Matrices.count(name) || m_TexEnvs.count(name);
}

void PropertySheet::AddSheet(const PropertySheet& other, bool overwrite)
{
    // With overwrite set, merging a sheet into itself would delete each environment and then copy
    // from it.
    if (&other == this)
        return;
    for (Floats::const_iterator i = other.m_Floats.begin(); i != other.m_Floats.end(); ++i)
        if (overwrite || !m_Floats.count(i->first))
            Entry(m_Floats, i->first) = i->second;
    for (Vectors::const_iterator i = other.m_Vectors.begin(); i != other.m_Vectors.end(); ++i)
        if (overwrite || !m_Vectors.count(i->first))
            Entry(m_Vectors, i->first) = i->second;
    for (Matrices::const_iterator i = other.m_Matrices.begin(); i != other.m_Matrices.end(); ++i)
        if (overwrite || !m_Matrices.count(i->first))
            Entry(m_Matrices, i->first) = i->second;
    for (TexEnvs::const_iterator i = other.m_TexEnvs.begin(); i != other.m_TexEnvs.end(); ++i)
    {
        TexEnvs::iterator mine = m_TexEnvs.find(i->first);
        if (mine != m_TexEnvs.end() && !overwrite)
            continue;
        TexEnvProperty& property = Entry(m_TexEnvs, i->first);
        // Clears the old environment first; for a new entry the pointer is null and the delete
        // does nothing.
        DeleteTexEnv(property);
        property.texEnv = new TexEnv(*i->second.texEnv);
        SetupTexelSizeLink(i->first, property, i->second);
    }
}

// The names in a decide what is written; those only in b are not visited, and matrices and
// textures are not blended. A name missing from b counts as zero: 4 in a with t = 0.25 gives 4 *
// 0.75 + 0 = 3.
void PropertySheet::LerpProperties(const PropertySheet& a, const PropertySheet& b, float t)
{
    for (Floats::const_iterator i = a.m_Floats.begin(); i != a.m_Floats.end(); ++i)
        Entry(m_Floats, i->first) = i->second * (1.0f - t) + b.GetFloat(i->first) * t;
    for (Vectors::const_iterator i = a.m_Vectors.begin(); i != a.m_Vectors.end(); ++i)
    {
        const Vector4f& to = b.GetVector(i->first);
        Vector4f& out = Entry(m_Vectors, i->first);
        for (int k = 0; k < 4; ++k)
            out[k] = i->second[k] * (1.0f - t) + to[k] * t;
    }
}

} // namespace Glazewerk
