// Resolving literal-or-property state values against the current shader.

#include "External/glazewerk/Library/FloatVal.h"

#include "External/glazewerk/Library/IntShader.h"

namespace Glazewerk
{

// Looks the stored name up in the current shader at the moment of reading, so a named value
// follows whichever shader is current, and reads as zero when there is none.
float FloatVal::NamedFloat() const
{
    IntShader* shader = GetCurrentShader();
    if (shader == nullptr)
        return 0.0f;
    FastPropertyName name;
    // The index is already interned, so no text is hashed.
    name.index = m_Name;
    return shader->GetFloat(name);
}

void vec4::GetNamed(float out[4]) const
{
    IntShader* shader = GetCurrentShader();
    if (shader == nullptr)
    {
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        return;
    }
    FastPropertyName name;
    name.index = m_Name;
    const Vector4f& value = shader->GetVector(name);
    for (int i = 0; i < 4; ++i)
        out[i] = value[i];
}

vec4::operator const float*() const
{
    // Shared by all vec4 objects: copy the result before converting another.
    static float s_Buffer[4];
    get(s_Buffer);
    return s_Buffer;
}

} // namespace Glazewerk
