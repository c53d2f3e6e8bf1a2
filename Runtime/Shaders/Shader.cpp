// The shader asset: parsing with the built-in default as the fallback, saved and static properties,
// pass selection, level of detail and reloading.

#include "Runtime/Shaders/Shader.h"

#include <strings.h>

#include <cstdio>

#include "External/glazewerk/Library/GlazewerkRuntime.h"
#include "External/glazewerk/Library/IntShader.h"
#include "External/glazewerk/Library/PropertySheet.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PassDeviceGLES.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Utilities/LogAssert.h"

// Runtime/Shaders/Builtin/*.shader, compiled in
#include "kBaseStateShaderText.h"
#include "kDefaultShaderText.h"

namespace
{
// Shared by each Shader object whose source gave no usable form. Comparing with this pointer is
// how the code recognises such a shader, and DeleteParsedShader must leave the form alone.
Glazewerk::IntShader* gDefaultGlazewerkShader = nullptr;
Glazewerk::PropertySheet* gDefaultProps = nullptr;
// Made by the first GetDefault call. The destructor clears it when that object dies, so a later
// call makes a new one.
Shader* gDefaultShader = nullptr;
SInt32 kBuildVersion2_1 = 0;

void CreateBuiltinShaders()
{
    // The pass device is installed before the shader runtime starts, and the base state is set
    // before the default shader is parsed; keep this order.
    InstallPassDevice();
    Glazewerk::InitGlazewerk();
    kBuildVersion2_1 = GetNumericVersion("2.1a1");
    if (Glazewerk::IntShader* base = Glazewerk::ParseShader(kBaseStateShaderText))
    {
        if (base->GetSubShaderCount() > 0)
            Glazewerk::SetBaseState(&base->GetSubShader(0));
        delete base;
    }
    gDefaultGlazewerkShader = Glazewerk::ParseShader(kDefaultShaderText);
    if (gDefaultGlazewerkShader != nullptr)
    {
        gDefaultGlazewerkShader->PostLoad();
        gDefaultProps = gDefaultGlazewerkShader->MakeProperties();
    }
}

Krelo::Material* MaterialOf(ListNode_& node)
{
    // The cast holds because AddMaterialUser, the one place that links nodes into the list,
    // accepts only nodes of this type.
    return static_cast<ListNode<Krelo::Material*>&>(node).GetData();
}
} // namespace

Shader* Shader::s_CurrentShader = nullptr;
int Shader::s_CurrentSubshaderIndex = 0;

Shader::Shader(ObjectCreationMode mode)
    : TextAsset(mode), m_NeedsParsing(false), m_ParsedShader(nullptr), m_ShadowCasterPass(nullptr),
      m_ShadowCollectorPass(nullptr)
{
    // A shader may be constructed before engine graphics start, so the built-in form is made here
    // if needed. The object then has that form until a source is loaded or set.
    InitializeShaders();
    m_ParsedShader = gDefaultGlazewerkShader;
    PostLoad();
}

Shader::~Shader()
{
    if (s_CurrentShader == this)
    {
        s_CurrentShader = nullptr;
        s_CurrentSubshaderIndex = 0;
    }
    DeleteParsedShader();
    // Removing the shader would erase its name from the mapper's stored map, so only objects that
    // are not persistent are taken out.
    if (!IsPersistent())
    {
        if (ScriptMapper* mapper = GetScriptMapperPtr())
            mapper->RemoveShader(*this);
    }
    m_MaterialUsers.clear();
    if (gDefaultShader == this)
        gDefaultShader = nullptr;
}

// Frees the form unless it is the shared default and leaves the object without one. Callers other
// than the destructor must follow with Parse or set m_NeedsParsing, as DeleteAllShaders does.
void Shader::DeleteParsedShader()
{
    if (m_ParsedShader != nullptr && m_ParsedShader != gDefaultGlazewerkShader)
    {
        // The shader language may still hold this form as its current shader, so that pointer is
        // cleared before the delete.
        if (Glazewerk::GetCurrentShader() == m_ParsedShader)
            Glazewerk::SetCurrentShader(nullptr);
        delete m_ParsedShader;
    }
    m_ParsedShader = nullptr;
    // Both passes are addresses inside the parsed form and are dropped along with it.
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
}

void Shader::AwakeFromLoad(AwakeFromLoadMode)
{
    // A form parsed before (an earlier load of the same object) is replaced, not leaked.
    DeleteParsedShader();
    Parse(m_Script.c_str());
    PostLoad();
}

bool Shader::SetScript(std::string const& source)
{
    SetScriptDontDirty(source);
    DeleteParsedShader();
    Parse(m_Script.c_str());
    PostLoad();
    // False means the text failed and the object now uses the built-in default form.
    return m_ParsedShader != gDefaultGlazewerkShader;
}

std::string Shader::GetScriptClassName() const
{
    return m_ParsedShader != nullptr ? m_ParsedShader->GetName() : std::string();
}

std::string const& Shader::GetName() const
{
    BuildSettings* settings = GetBuildSettings();
    bool oldData = settings != nullptr && GetNumericVersion(settings->m_Version) < kBuildVersion2_1;
    // A shader waiting to be parsed has no form and answers with its object name. One whose source
    // failed shares the built-in form and reports that form's name.
    if (oldData || m_ParsedShader == nullptr)
        return m_Name;
    return m_ParsedShader->GetName();
}

// Overwrites m_ParsedShader without freeing it, so the caller must have run DeleteParsedShader or
// know that the pointer is null. Null source counts as empty text. Run PostLoad afterwards, since
// the shadow passes stay null until then.
void Shader::Parse(const char* source)
{
    m_NeedsParsing = false;
    Glazewerk::IntShader* parsed = Glazewerk::ParseShader(source != nullptr ? source : "");
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    // A form without subshaders counts as a failure too, because SetPass would have nothing to
    // index.
    if (parsed != nullptr && parsed->GetSubShaderCount() > 0)
    {
        m_ParsedShader = parsed;
        return;
    }
    if (parsed != nullptr)
    {
        char text[256];
        // A long name is cut so that the message fits in 255 characters and its terminator.
        snprintf(text, sizeof text, "No valid subshaders in '%s'.shader", parsed->GetName().c_str());
        ErrorStringObject(text, this);
        if (Glazewerk::GetCurrentShader() == parsed)
            Glazewerk::SetCurrentShader(nullptr);
        delete parsed;
    }
    m_ParsedShader = gDefaultGlazewerkShader;
}

// Runs after each Parse, and in the constructor for the shared default. It brings the saved sheets
// in line with the parsed form and looks up the shadow passes again, since earlier pointers
// belonged to the previous form.
void Shader::PostLoad()
{
    if (m_ParsedShader == nullptr)
        return;
    m_ParsedShader->PostLoad();
    m_DefaultProperties.AddProperties(m_ParsedShader->GetProperties());
    m_StaticProperties.AddProperties(m_ParsedShader->GetStaticProperties());
    // Only the static sheet is culled against the parsed form; the default sheet is only added to.
    m_StaticProperties.CullUnusedProperties(m_ParsedShader->GetStaticProperties());
    m_ShadowCasterPass = FindLightModePass(m_ParsedShader, Glazewerk::kLightModeShadowCaster);
    m_ShadowCollectorPass = FindLightModePass(m_ParsedShader, Glazewerk::kLightModeShadowCollector);
}

bool Shader::SetPass(int subshader, int pass)
{
    // Recorded before the null check, so a call that returns false for lack of a form has still
    // moved both.
    s_CurrentShader = this;
    s_CurrentSubshaderIndex = subshader;
    if (m_ParsedShader == nullptr)
        return false;
    // The built-in form is drawn with its own property sheet, set before the pass is applied,
    // because the failed shader's material need not hold the properties it uses.
    if (m_ParsedShader == gDefaultGlazewerkShader)
        m_ParsedShader->SetCurrentSheet(gDefaultProps);
    Glazewerk::SetCurrentShader(m_ParsedShader);
    // A pass that left work pending finishes it first.
    Glazewerk::RunPendingCleanup();
    return m_ParsedShader->GetSubShader(subshader).GetPass(pass).ApplyPass();
}

bool Shader::IsSupported() const
{
    // The test is by pointer, so the answer is false for a failed source, for a shader still
    // waiting to be parsed and for the built-in default shader itself.
    return m_ParsedShader != nullptr && m_ParsedShader != gDefaultGlazewerkShader;
}

Glazewerk::PropertySheet* Shader::MakeProperties() const
{
    // The caller owns the sheet, as CleanupShaders does for gDefaultProps. Without a parsed form
    // it gets an empty sheet rather than null.
    return m_ParsedShader != nullptr ? m_ParsedShader->MakeProperties() : new Glazewerk::PropertySheet();
}

std::string Shader::GetTag(const std::string& tag, bool firstSubShaderOnly, const std::string& defaultValue) const
{
    if (m_ParsedShader == nullptr)
        return defaultValue;
    return m_ParsedShader->GetTag(tag.c_str(), firstSubShaderOnly, defaultValue);
}

// Returns the index of the first match, or -1. The value is compared exactly, including case,
// unlike the light mode in FindLightModePass.
int Shader::GetSubShaderWithTagValue(const std::string& tag, const std::string& value) const
{
    if (m_ParsedShader == nullptr)
        return -1;
    for (int i = 0; i < m_ParsedShader->GetSubShaderCount(); ++i)
    {
        const std::string* found = Glazewerk::FindTag(m_ParsedShader->GetSubShader(i).GetTags(), tag.c_str());
        if (found != nullptr && *found == value)
            return i;
    }
    return -1;
}

const Glazewerk::ChannelAssigns* Shader::GetChannels() const
{
    // Reads the shader language's current pass, not this object, so the answer may belong to
    // another shader; null when no pass is current.
    Glazewerk::Pass* pass = Glazewerk::GetCurrentPass();
    return pass != nullptr ? &pass->GetChannels() : nullptr;
}

int Shader::GetSourceChannelsMask(int subshader) const
{
    if (m_ParsedShader == nullptr || subshader < 0 || subshader >= m_ParsedShader->GetSubShaderCount())
        return 0;
    return int(m_ParsedShader->GetSubShader(subshader).GetChannels().GetSourceMap());
}

void Shader::BecameVisible()
{
    if (m_ParsedShader == nullptr || m_ParsedShader->GetSubShaderCount() == 0)
        return;
    // Only the passes of subshader 0 are told, and BecameInvisible walks the same ones.
    Glazewerk::SubShader& sub = m_ParsedShader->GetSubShader(0);
    for (int i = 0; i < sub.GetPassCount(); ++i)
        sub.GetPass(i).BecameVisible();
}

void Shader::BecameInvisible()
{
    if (m_ParsedShader == nullptr || m_ParsedShader->GetSubShaderCount() == 0)
        return;
    Glazewerk::SubShader& sub = m_ParsedShader->GetSubShader(0);
    for (int i = 0; i < sub.GetPassCount(); ++i)
        sub.GetPass(i).BecameInvisible();
}

void Shader::AddMaterialUser(Krelo::Material& material, ListNode<Krelo::Material*>& node)
{
    Glazewerk::PropertySheet& sheet = material.GetProperties();
    // The material receives the static values at linking; later changes reach it through the
    // SetStatic methods, which walk m_MaterialUsers.
    if (m_ParsedShader != nullptr)
        sheet.AddSheet(m_ParsedShader->GetStaticProperties(), true);
    m_MaterialUsers.push_back(node);
}

int Shader::GetMaterialUserCount() const
{
    return int(m_MaterialUsers.size());
}

void Shader::SetStaticFloat(const std::string& name, float value)
{
    Glazewerk::FastPropertyName property(name.c_str());
    KreloPropertySheet::FloatMap::iterator saved = m_StaticProperties.m_Floats.find(property);
    // Only a name the saved sheet already holds is saved and marks the shader dirty. For any other
    // name no entry is added, yet the linked materials still get the value.
    if (saved != m_StaticProperties.m_Floats.end())
    {
        saved->second = value;
        SetDirty();
    }
    for (List::iterator it = m_MaterialUsers.begin(); it != m_MaterialUsers.end(); ++it)
        MaterialOf(*it)->GetProperties().SetFloat(property, value);
}

void Shader::SetStaticColor(const std::string& name, const ColorRGBAf& color)
{
    Glazewerk::FastPropertyName property(name.c_str());
    KreloPropertySheet::ColorMap::iterator saved = m_StaticProperties.m_Colors.find(property);
    if (saved != m_StaticProperties.m_Colors.end())
    {
        saved->second = color;
        SetDirty();
    }
    for (List::iterator it = m_MaterialUsers.begin(); it != m_MaterialUsers.end(); ++it)
        MaterialOf(*it)->GetProperties().SetVector(property, color.r, color.g, color.b, color.a);
}

void Shader::SetStaticTexture(const std::string& name, Texture* texture)
{
    Glazewerk::FastPropertyName property(name.c_str());
    // Materials take the texture by instance ID, and 0 stands for no texture.
    SInt32 id = texture != nullptr ? texture->GetInstanceID() : 0;
    KreloPropertySheet::TexEnvMap::iterator saved = m_StaticProperties.m_TexEnvs.find(property);
    if (saved != m_StaticProperties.m_TexEnvs.end())
    {
        saved->second.m_Texture = PPtr<Texture>(id);
        SetDirty();
    }
    for (List::iterator it = m_MaterialUsers.begin(); it != m_MaterialUsers.end(); ++it)
        MaterialOf(*it)->GetProperties().SetTexture(property, id);
}

float Shader::GetStaticFloat(const std::string& name) const
{
    if (m_ParsedShader == nullptr)
        return 0.0f;
    const float* value = m_ParsedShader->GetStaticProperties().FindFloat(Glazewerk::FastPropertyName(name.c_str()));
    return value != nullptr ? *value : 0.0f;
}

ColorRGBAf Shader::GetStaticColor(const std::string& name) const
{
    if (m_ParsedShader == nullptr)
        return ColorRGBAf(0, 0, 0, 0);
    const Vector4f* v = m_ParsedShader->GetStaticProperties().FindVector(Glazewerk::FastPropertyName(name.c_str()));
    return v != nullptr ? ColorRGBAf(v->x, v->y, v->z, v->w) : ColorRGBAf(0, 0, 0, 0);
}

Texture* Shader::GetStaticTexture(const std::string& name) const
{
    KreloPropertySheet::TexEnvMap::const_iterator saved =
        m_StaticProperties.m_TexEnvs.find(Glazewerk::FastPropertyName(name.c_str()));
    return saved != m_StaticProperties.m_TexEnvs.end() ? static_cast<Texture*>(saved->second.m_Texture) : nullptr;
}

Shader* Shader::GetDefault()
{
    if (gDefaultShader == nullptr)
    {
        // No source is needed, since the constructor has already put the object on the built-in
        // form. Flags 13 match IsHiddenDefault, so a name look-up would prefer an ordinary shader
        // of the same name.
        gDefaultShader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
        gDefaultShader->SetHideFlags(13);
    }
    return gDefaultShader;
}

Glazewerk::IntShader* Shader::GetDefaultGlazewerkShader()
{
    return gDefaultGlazewerkShader;
}

int Shader::GetGlobalMaximumShaderLOD()
{
    return Glazewerk::g_GlobalMaximumShaderLOD;
}

void Shader::SetGLobalMaximumShaderLOD(int lod)
{
    if (lod == Glazewerk::g_GlobalMaximumShaderLOD)
        return;
    // Stored before the loop, so each form's PostLoad runs with the new maximum. No source is
    // parsed again.
    Glazewerk::g_GlobalMaximumShaderLOD = lod;
    std::vector<int> ids;
    Object::FindAllDerivedObjects(ClassID(Shader), &ids);
    for (int id : ids)
    {
        Shader* shader = static_cast<Shader*>(Object::IDToPointer(id));
        if (shader != nullptr && shader->m_ParsedShader != nullptr)
            shader->m_ParsedShader->PostLoad();
    }
}

// Drops the parsed forms but keeps the objects, and hands back their IDs for RecreateAllShaders.
// IDs are used because an object may be destroyed between the two calls, and its ID then simply
// resolves to null.
void Shader::DeleteAllShaders(std::vector<int>& ids)
{
    ids.clear();
    Object::FindAllDerivedObjects(ClassID(Shader), &ids);
    // The current shader and pass may point into forms about to be deleted, so both are cleared
    // first.
    Glazewerk::SetCurrentShader(nullptr);
    Glazewerk::SetCurrentPass(nullptr);
    for (int id : ids)
    {
        Shader* shader = static_cast<Shader*>(Object::IDToPointer(id));
        if (shader == nullptr || shader->m_ParsedShader == gDefaultGlazewerkShader)
            continue;
        shader->DeleteParsedShader();
        // Lets FindShaderForGlazewerk parse this shader early if another one asks for it before
        // its own turn.
        shader->m_NeedsParsing = true;
    }
}

void Shader::RecreateAllShaders(const std::vector<int>& ids)
{
    for (int id : ids)
    {
        Shader* shader = static_cast<Shader*>(Object::IDToPointer(id));
        if (shader == nullptr || shader == gDefaultShader)
            continue;
        // Shaders left on the built-in default were not deleted.
        if (shader->m_ParsedShader != nullptr)
            continue;
        // A shader parsed on demand has been skipped above as well: if parsing A looks up B, B
        // already has its form when the loop reaches it. Parsing it again would leak that form.
        shader->Parse(shader->m_Script.c_str());
        shader->PostLoad();
    }
}

void Shader::ReloadAllShaders()
{
    std::vector<int> ids;
    DeleteAllShaders(ids);
    RecreateAllShaders(ids);
}

void InitializeShaders()
{
    // Repeated calls cost only this test. CleanupShaders resets the pointer, so a later call
    // builds everything again.
    if (gDefaultGlazewerkShader == nullptr)
        CreateBuiltinShaders();
}

// Shader objects using the built-in form must be destroyed before this, because DeleteParsedShader
// recognises the shared form by comparing it with gDefaultGlazewerkShader, which is null
// afterwards.
void CleanupShaders()
{
    if (Glazewerk::GetCurrentShader() == gDefaultGlazewerkShader)
        Glazewerk::SetCurrentShader(nullptr);
    delete gDefaultGlazewerkShader;
    gDefaultGlazewerkShader = nullptr;
    delete gDefaultProps;
    gDefaultProps = nullptr;
    Glazewerk::CleanupGlazewerk();
}

// Searches subshaders in order, and the passes of each in order, comparing the tag value without
// regard to case. The type is range-checked before it indexes the name table. The result points
// into the shader and is valid only while that form lives.
Glazewerk::Pass* FindLightModePass(Glazewerk::IntShader* shader, int type)
{
    if (shader == nullptr || type < 0 || type >= Glazewerk::kLightModeCount)
        return nullptr;
    for (int s = 0; s < shader->GetSubShaderCount(); ++s)
    {
        Glazewerk::SubShader& sub = shader->GetSubShader(s);
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            const std::string* mode = Glazewerk::FindTag(sub.GetPass(p).GetTags(), "LIGHTMODE");
            if (mode != nullptr && strcasecmp(mode->c_str(), Glazewerk::kPassLightModeTypeNames[type]) == 0)
                return &sub.GetPass(p);
        }
    }
    return nullptr;
}

template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DefaultProperties, "m_DefaultProperties");
    transfer.Transfer(m_StaticProperties, "m_StaticProperties");
    // Included scripts and the fallback shader are dependencies of the shader, not stored.
    if constexpr (std::is_same<TransferFunction, RemapPPtrTransfer>::value)
    {
        // These are local copies built only for the pass that visits references, so nothing found
        // here is kept in the object.
        std::vector<PPtr<TextAsset>> included;
        ScriptMapper* mapper = GetScriptMapperPtr();
        if (mapper != nullptr)
            mapper->GetIncludedScripts(*this, included);
        transfer.Transfer(included, "usedScriptsPPtrHack", kHideInEditorMask);
        if (mapper != nullptr && m_ParsedShader != nullptr && !m_ParsedShader->GetFallback().empty())
        {
            // Going through GetShader lets a fallback written with an old name reach the current
            // shader.
            PPtr<Shader> fallback(mapper->GetShader(m_ParsedShader->GetFallback()));
            transfer.Transfer(fallback, "m_Fallback", kHideInEditorMask);
        }
    }
}

IMPLEMENT_CLASS(Shader)
IMPLEMENT_OBJECT_SERIALIZE(Shader)
