// The script mapper: shader look-up by name with the old-name table, text-script includes.

#include "Runtime/Shaders/ScriptMapper.h"

#include "External/glazewerk/Library/IntShader.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Names shaders had in earlier data, and their current names; searched in order.
const char* const kBackwardsCompatShaderNames[][2] = {
    {" VertexLit", "VertexLit"},
    {" Diffuse", "Diffuse"},
    {" Glossy", "Specular"},
    {" Bumped", "Bumped Diffuse"},
    {" BumpedSpecular", "Bumped Specular"},
    {"ParallaxBump/Diffuse", "Parallax Diffuse"},
    {"ParallaxBump/Specular", "Parallax Specular"},
    {"Alpha/VertexLit", "Transparent/VertexLit"},
    {"Alpha/Diffuse", "Transparent/Diffuse"},
    {"Alpha/Glossy", "Transparent/Specular"},
    {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Reflective/Specular"},
    {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Lightmapped/Bumped Specular"},
    {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Diffuse Detail"},
    {" Diffuse (fast)", "Diffuse Fast"},
    {" Decal", "Decal"},
};

// Bits 1, 4 and 8 must all be set, whatever other bits there are: flags 15 give 15 & 13 = 13 and
// pass, flags 12 give 12 and fail.
bool IsHiddenDefault(const Object& object)
{
    return (object.GetHideFlags() & 13) == 13;
}

// The mapper finds shaders for the shader language from the start.
struct InstallShaderFinder
{
    // Only the function's address is handed over during static initialisation. The mapper is
    // fetched on each call, so it need not exist yet.
    InstallShaderFinder() { Glazewerk::SetShaderFinder(&FindShaderForGlazewerk); }
} gInstallShaderFinder;
} // namespace

template<class T, class M>
T* NameToObjectMap<T, M>::Find(const std::string& name) const
{
    T* result = nullptr;
    typedef typename NameToObject::const_iterator Iterator;
    std::pair<Iterator, Iterator> range = m_NameToObject.equal_range(name);
    for (Iterator it = range.first; it != range.second; ++it)
    {
        // A stored reference that no longer resolves is skipped, so it cannot hide a live object
        // of the same name.
        T* object = it->second;
        if (object == nullptr)
            continue;
        if (IsHiddenDefault(*object))
        {
            // A hidden default only fills an empty result and never displaces an object found
            // earlier. For entries in the order hidden A, ordinary B, hidden C, ordinary D the
            // result goes A, B, B, D.
            if (result == nullptr)
                result = object;
        }
        else
            result = object;
    }
    return result;
}

// Scans the whole stored map by value, so the same code serves the map and the multimap. Names are
// appended; what the vector already held stays.
template<class T, class M>
void NameToObjectMap<T, M>::FindAll(T& object, std::vector<std::string>& names) const
{
    // One name per object in the stored map; the multimap holds the further ones.
    names.reserve(names.size() + m_NameToObject.size());
    PPtr<T> key(&object);
    for (const auto& entry : m_NameToObject)
        if (entry.second == key)
            names.push_back(entry.first);
}

// The derived map is keyed by name, so the object's entries are found by a full scan, while the
// stored map is erased by key, which drops all its names at once. The result tells only whether
// the derived map held the object; the owner is marked dirty either way.
template<class T, class M>
bool NameToObjectMap<T, M>::Remove(T& object)
{
    PPtr<T> key(&object);
    bool removed = false;
    for (typename NameToObject::iterator it = m_NameToObject.begin(); it != m_NameToObject.end();)
    {
        if (it->second == key)
        {
            // Erasing invalidates the iterator, so the loop continues from the one erase returns
            // and advances by itself only when nothing was erased.
            it = m_NameToObject.erase(it);
            removed = true;
        }
        else
            ++it;
    }
    m_ObjectToName.erase(key);
    if (m_Owner != nullptr)
        m_Owner->SetDirty();
    return removed;
}

template<class T, class M>
void NameToObjectMap<T, M>::Add(T& object, const std::string& name)
{
    PPtr<T> key(&object);
    // With a map a second name replaces the first; with a multimap it is kept beside it, and
    // adding the same pair twice stores it twice.
    if constexpr (std::is_same<M, std::map<PPtr<T>, std::string>>::value)
        m_ObjectToName[key] = name;
    else
        m_ObjectToName.insert(std::make_pair(key, name));
    // A full rebuild also drops the name a map entry had before, which a plain insert into the
    // derived map would leave behind.
    Rebuild();
    if (m_Owner != nullptr)
        m_Owner->SetDirty();
}

template<class T, class M>
void NameToObjectMap<T, M>::Rebuild()
{
    m_NameToObject.clear();
    // Equal names keep the order of insertion, which here is the key order of the stored map. That
    // order decides which object is the last match in Find.
    for (const auto& entry : m_ObjectToName)
        m_NameToObject.insert(std::make_pair(entry.second, entry.first));
}

ScriptMapper::ScriptMapper(ObjectCreationMode mode)
    : GlobalGameManager(mode), m_Shaders(this), m_TextScripts(this), m_ShaderIncludes(this)
{
}

// The name as given wins over the table, so a shader really called " Diffuse" is still found. The
// table is applied once, without chaining: " Glossy" becomes "Specular", and if that is not
// registered the answer is null. The leading blank is part of the old name.
Shader* ScriptMapper::GetShader(const std::string& name)
{
    if (Shader* shader = m_Shaders.Find(name))
        return shader;
    for (const auto& pair : kBackwardsCompatShaderNames)
        if (name == pair[0])
            return m_Shaders.Find(pair[1]);
    return nullptr;
}

void ScriptMapper::RemoveShader(Shader& shader)
{
    m_Shaders.Remove(shader);
}

void ScriptMapper::AddShader(Shader& shader, const std::string& name)
{
    m_Shaders.Add(shader, name);
}

void ScriptMapper::AddTextScript(TextAsset& script, const std::string& name)
{
    m_TextScripts.Add(script, name);
}

void ScriptMapper::AddShaderInclude(TextAsset& asset, const std::string& includeName)
{
    m_ShaderIncludes.Add(asset, includeName);
}

void ScriptMapper::GetIncludedScripts(TextAsset& asset, std::vector<PPtr<TextAsset>>& out)
{
    std::vector<std::string> names;
    // Goes in two steps, from the asset to its include names and from each name to a script. Two
    // names that lead to the same script append it twice.
    m_ShaderIncludes.FindAll(asset, names);
    for (const std::string& name : names)
        if (TextAsset* script = m_TextScripts.Find(name))
            out.push_back(PPtr<TextAsset>(script));
}

template<class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The maps carry their own meta flag in the type tree.
    const int kNameToObjectMapFlag = 0x20000;
    transfer.Transfer(m_Shaders, "m_Shaders", kNameToObjectMapFlag);
    transfer.Transfer(m_TextScripts, "m_TextScripts", kNameToObjectMapFlag);
    transfer.Transfer(m_ShaderIncludes, "m_ShaderIncludes", kNameToObjectMapFlag);
}

Glazewerk::IntShader* FindShaderForGlazewerk(const std::string& name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    if (mapper == nullptr)
        return nullptr;
    Shader* shader = mapper->GetShader(name);
    if (shader == nullptr)
        return nullptr;
    // A shader waiting after DeleteAllShaders has no parsed form, so it is parsed on demand. Parse
    // clears the flag before it reads the source, so a look-up of the same shader during its own
    // parsing gets null instead of recursing.
    if (shader->NeedsParsing())
    {
        shader->Parse(shader->GetScript().c_str());
        shader->PostLoad();
    }
    return shader->GetGlazewerkShader();
}

DEFINE_MANAGER_ACCESSOR(GetScriptMapper, ScriptMapper, ManagerContext::kScriptMapper)
DEFINE_MANAGER_ACCESSOR(GetScriptMapperPtr, ScriptMapper, ManagerContext::kScriptMapper)

IMPLEMENT_CLASS(ScriptMapper)
IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)
