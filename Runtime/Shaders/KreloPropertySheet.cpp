// Saved property values: validation, culling, assignment to runtime sheets and completion from them.

#include "Runtime/Shaders/KreloPropertySheet.h"

#include "External/glazewerk/Library/PropertySheet.h"
#include "Runtime/Graphics/Texture.h"

bool KreloPropertySheet::Validate(const Glazewerk::PropertySheet& sheet)
{
    bool cleared = false;
    for (const auto& entry : sheet.GetTexEnvsMap())
    {
        const Glazewerk::TexEnv* env = entry.second.texEnv;
        if (env == nullptr)
            continue;
        int dimension = env->GetUsedDimension();
        // A property that accepts any dimension can't mismatch, so its saved texture is left
        // alone.
        if (dimension == Glazewerk::kTexDimAny)
            continue;
        TexEnvMap::iterator saved = m_TexEnvs.find(entry.first);
        if (saved == m_TexEnvs.end())
            continue;
        Texture* texture = saved->second.m_Texture;
        // An empty reference, or one that resolves to no texture, is not a mismatch and does not
        // make the result true.
        if (texture != nullptr && texture->GetDimension() != dimension)
        {
            // Only the reference is emptied. The entry stays with its scale and offset, so
            // Material's setters still find the name. For example, a cube texture saved under a
            // name now declared 2D is dropped here, and its tiling of (2, 2) remains.
            saved->second.m_Texture = PPtr<Texture>();
            cleared = true;
        }
    }
    return cleared;
}

void KreloPropertySheet::CullUnusedProperties(const Glazewerk::PropertySheet& sheet)
{
    // The loop header has no increment: erase returns the next element, while advancing an erased
    // iterator would be undefined.
    for (TexEnvMap::iterator it = m_TexEnvs.begin(); it != m_TexEnvs.end();)
    {
        if (sheet.GetTexEnv(it->first) == nullptr)
            it = m_TexEnvs.erase(it);
        else
            ++it;
    }
}

void KreloPropertySheet::AssignDefinedPropertiesTo(Glazewerk::PropertySheet& sheet) const
{
    // Floats, vectors, then textures: only names the sheet declares.
    for (const auto& entry : sheet.GetFloatsMap())
    {
        FloatMap::const_iterator saved = m_Floats.find(entry.first);
        if (saved != m_Floats.end())
            sheet.SetFloat(entry.first, saved->second);
    }
    // Colours travel as vectors, with r, g, b, a in x, y, z, w; AddProperties converts them back
    // in the same order.
    for (const auto& entry : sheet.GetVectorsMap())
    {
        ColorMap::const_iterator saved = m_Colors.find(entry.first);
        if (saved != m_Colors.end())
            sheet.SetVector(entry.first, saved->second.r, saved->second.g, saved->second.b, saved->second.a);
    }
    for (const auto& entry : sheet.GetTexEnvsMap())
    {
        TexEnvMap::const_iterator saved = m_TexEnvs.find(entry.first);
        if (saved == m_TexEnvs.end())
            continue;
        // The reference is resolved here, so a texture that can't be found is written as ID 0.
        // Scale and offset are still assigned in that case.
        Texture* texture = saved->second.m_Texture;
        const KreloTexEnv& env = saved->second;
        sheet.SetTextureWithPlacement(entry.first, texture != nullptr ? texture->GetInstanceID() : 0, env.m_Scale.x,
                                      env.m_Scale.y, env.m_Offset.x, env.m_Offset.y);
    }
}

// Relies on map insert leaving existing keys untouched. If this sheet holds 0.5 for a float and
// the other holds 1.0, it stays 0.5, and only names missing here are added.
void KreloPropertySheet::AddProperties(const KreloPropertySheet& other)
{
    m_TexEnvs.insert(other.m_TexEnvs.begin(), other.m_TexEnvs.end());
    m_Floats.insert(other.m_Floats.begin(), other.m_Floats.end());
    m_Colors.insert(other.m_Colors.begin(), other.m_Colors.end());
}

void KreloPropertySheet::AddProperties(const Glazewerk::PropertySheet& sheet)
{
    for (const auto& entry : sheet.GetFloatsMap())
        m_Floats.insert(std::make_pair(entry.first, entry.second));
    for (const auto& entry : sheet.GetVectorsMap())
    {
        const Vector4f& v = entry.second;
        m_Colors.insert(std::make_pair(entry.first, ColorRGBAf(v.x, v.y, v.z, v.w)));
    }
    for (const auto& entry : sheet.GetTexEnvsMap())
    {
        // Skips names already saved, whose values must win, and declared names without an
        // environment to read from.
        if (m_TexEnvs.count(entry.first) != 0 || entry.second.texEnv == nullptr)
            continue;
        const Glazewerk::TexEnv& env = *entry.second.texEnv;
        // Placement is recovered from the texture matrix: scale from the first two diagonal
        // elements, offset from the fourth column. Tiling (2, 3) with offset (0.5, 0) is read from
        // elements (0,0)=2, (1,1)=3, (0,3)=0.5 and (1,3)=0.
        const Matrix4x4f& m = env.GetMatrix();
        KreloTexEnv saved;
        saved.m_Scale = Vector2f(m.Get(0, 0), m.Get(1, 1));
        saved.m_Offset = Vector2f(m.Get(0, 3), m.Get(1, 3));
        saved.m_Texture = PPtr<Texture>(env.GetTextureInstanceID());
        m_TexEnvs.insert(std::make_pair(entry.first, saved));
    }
}
