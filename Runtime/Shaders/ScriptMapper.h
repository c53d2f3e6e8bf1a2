#pragma once

// The script mapper: the global manager that finds shaders by the name written in their source (old
// shader names map to current ones), maps include names to text scripts and records which text
// scripts a text asset includes.

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/NamedObject.h"

class Shader;

// A stored map from object to name with the derived multimap from name to object.
// ObjectToName is a map (one name per object) or a multimap (several).
template<class T, class ObjectToNameMap = std::map<PPtr<T>, std::string>>
class NameToObjectMap
{
public:
    typedef ObjectToNameMap ObjectToName;
    typedef std::multimap<std::string, PPtr<T>> NameToObject;

    explicit NameToObjectMap(Object* owner = nullptr) : m_Owner(owner) {}

    // The last matching object that is not a hidden run-time default (hide flags 1, 4 and 8), else the
    // first such one; null when none resolves.
    T* Find(const std::string& name) const;
    void FindAll(T& object, std::vector<std::string>& names) const;
    bool Remove(T& object);
    void Add(T& object, const std::string& name);
    void Rebuild();
    const ObjectToName& GetObjectToName() const { return m_ObjectToName; }

    static char const* GetTypeString() { return "NameToObjectMap"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ObjectToName, "m_ObjectToName");
        if constexpr (TransferFunction::ReadsData())
            Rebuild();
    }

private:
    ObjectToName m_ObjectToName;
    NameToObject m_NameToObject;
    Object* m_Owner;
};

class ScriptMapper : public GlobalGameManager
{
public:
    REGISTER_DERIVED_CLASS(ScriptMapper, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()

    explicit ScriptMapper(ObjectCreationMode mode);

    // The shader registered under the name, else under the current name of an old name; null.
    Shader* GetShader(const std::string& name);
    void RemoveShader(Shader& shader);
    void AddShader(Shader& shader, const std::string& name);
    void AddTextScript(TextAsset& script, const std::string& name);
    void AddShaderInclude(TextAsset& asset, const std::string& includeName);
    // Appends the text scripts the asset includes, in map order; names without a script are skipped.
    void GetIncludedScripts(TextAsset& asset, std::vector<PPtr<TextAsset>>& out);

private:
    NameToObjectMap<Shader> m_Shaders;
    NameToObjectMap<TextAsset> m_TextScripts;
    NameToObjectMap<TextAsset, std::multimap<PPtr<TextAsset>, std::string>> m_ShaderIncludes;
};

ScriptMapper* GetScriptMapper();
ScriptMapper* GetScriptMapperPtr();
// The parsed form of the shader found by name, parsed first when it waits after DeleteAllShaders;
// installed as the shader language's finder (fallbacks, pass references).
namespace Glazewerk
{
class IntShader;
}
Glazewerk::IntShader* FindShaderForGlazewerk(const std::string& name);
