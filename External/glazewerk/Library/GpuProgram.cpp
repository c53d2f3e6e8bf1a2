// Program texts: recognition, the cache by text and the parameter lists.

#include "External/glazewerk/Library/GpuProgram.h"

#include <cstring>
#include <map>

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/ShaderDevice.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Glazewerk
{

namespace
{
// Turns program texts into shared GpuProgram objects, with one cache entry per text.
// CreateGpuProgram looks the text up first, asks the device only about texts with a recognised
// prefix, and stores a failure as a null entry. The cache holds no reference of its own: the count
// belongs to the callers, and the last Release takes the entry out. The parameter lists are filled
// separately and play no part in the cache key.
std::map<std::string, GpuProgram*> s_ProgramCache;
GpuProgramCacheStats s_Stats = {0, 0};

const char* const kRecognisedPrefixes[] = {"!!ARBvp1.0", "3.0-!!ARBvp1.0", "!!ARBfp1.0", "3.0-!!ARBfp1.0", "!!GLSL",
                                           "!!ATIfs1.0", "vs_1_1",         "vs_2_0",     "vs_3_0",         "ps_2_0",
                                           "ps_3_0",     "!!TS1.0",        "!!RC1.0"};

bool StartsWith(const std::string& text, const char* prefix)
{
    // compare clamps the range to the text's length, so a text shorter than the prefix just
    // compares unequal.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}
} // namespace

void GpuProgramParameters::AddVectorParam(int index, int dimension, const char* name, const vec4& value)
{
    VectorParam p;
    p.index = index;
    p.value = value;
    p.dimension = dimension;
    p.textureName = -1;
    size_t length = std::strlen(name);
    // "_MainTex_ST" has 11 characters, so the first 8, "_MainTex", become the texture name. A bare
    // "_ST" fails the length test and keeps -1.
    if (dimension == 4 && length > 3 && std::strcmp(name + length - 3, "_ST") == 0)
        p.textureName = FastPropertyName(std::string(name, length - 3).c_str()).index;
    vectors.push_back(p);
}

void GpuProgramParameters::AddMatrixParam(int index, const char* name)
{
    MatrixParam p;
    p.index = index;
    p.name.Init(name);
    matrices.push_back(p);
}

void GpuProgramParameters::AddTextureParam(const char* name, int, int textureIndex)
{
    TextureParam p;
    p.name.Init(name);
    p.textureIndex = textureIndex;
    textures.push_back(p);
}

// The result is a bit mask, 1 for vertex and 2 for fragment, so a combined program gives 3. The
// kind -1 of a newly constructed object gives 0.
int GpuProgram::GetShaderTypesMask() const
{
    switch (m_Kind)
    {
    case 0:
    case 4:
        return 1;
    case 1:
    case 2:
    case 5:
        return 2;
    case 3:
        return 3;
    default:
        return 0;
    }
}

void GpuProgram::Release()
{
    if (--m_RefCount > 0)
        return;
    std::map<std::string, GpuProgram*>::iterator found = s_ProgramCache.find(m_CacheKey);
    // After ClearGpuProgramCache the same text may have been made again, so the entry can belong
    // to a newer program and must then stay.
    if (found != s_ProgramCache.end() && found->second == this)
        s_ProgramCache.erase(found);
    delete this;
}

GpuProgram* CreateGpuProgram(const std::string& text, const GpuProgramParameters&, const ChannelAssigns&)
{
    // Texts seen before come from the cache.
    std::map<std::string, GpuProgram*>::iterator found = s_ProgramCache.find(text);
    if (found != s_ProgramCache.end())
    {
        // Null entries count as hits too: a text that failed before returns null again without a
        // second report.
        ++s_Stats.hits;
        if (found->second != nullptr)
            found->second->Retain();
        return found->second;
    }
    // Recognised kinds: the fixed-function device makes none of them.
    bool recognised = false;
    for (const char* prefix : kRecognisedPrefixes)
        recognised = recognised || StartsWith(text, prefix);
    if (recognised && GetShaderDevice().createGpuProgram != nullptr)
    {
        SInt32 handle = 0;
        int kind = GetShaderDevice().createGpuProgram(text.c_str(), &handle);
        if (kind >= 0)
        {
            // The constructor's count of 1 is the caller's reference, so there is no Retain here
            // as there is on a hit.
            GpuProgram* program = new GpuProgram();
            program->m_Kind = kind;
            program->m_Handle = handle;
            program->m_NotSupported = false;
            program->m_CacheKey = text;
            s_ProgramCache[text] = program;
            ++s_Stats.texts;
            return program;
        }
    }
    if (!recognised)
    {
        if (text == "!!error")
            printf_console("Shader had programs with errors, disabling subshader\n");
        else if (text.empty())
            AddParseError("Empty program string", -1, kParseErrorSyntax);
        else
            AddParseError(Format("Unrecognized program string: %s ...", text.substr(0, 10).c_str()), -1,
                          kParseErrorSyntax);
    }
    // Remembering the failure keeps a bad text from being reported each time it is used.
    s_ProgramCache.insert(std::make_pair(text, static_cast<GpuProgram*>(nullptr)));
    ++s_Stats.texts;
    return nullptr;
}

GpuProgramCacheStats GetGpuProgramCacheStats()
{
    return s_Stats;
}

void ClearGpuProgramCache()
{
    // Programs still held by callers live on; they can just no longer be found by text.
    s_ProgramCache.clear();
    s_Stats.hits = s_Stats.texts = 0;
}

} // namespace Glazewerk
