// Materials: the runtime sheet built from shader and saved values, pass selection, property access,
// instantiation per owner and the stored form.

#include "Runtime/Shaders/Material.h"

#include <cstdio>

#include "External/glazewerk/Library/IntShader.h"
#include "External/glazewerk/Library/PropertySheet.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Each hook may be null and is tested before it is called.
MaterialRenderHooks s_RenderHooks;
// Made on demand by GetDefault and reset by the destructor, so the next request makes a new one.
Krelo::Material* s_DefaultMaterial = nullptr;

// A raw pointer, which is why the destructor must null it when the current material dies.
Krelo::Material* s_CurrentMaterial = nullptr;
// By reference: the shader of the last pass may be destroyed while the material lives on.
PPtr<Shader> s_CurrentShader;
int s_CurrentSubshaderIndex = 0;
int s_CurrentPassIndex = 0;

// The parsed form's render queue, 2000 without one.
int ParsedQueue(Shader& shader)
{
    Glazewerk::IntShader* parsed = shader.GetGlazewerkShader();
    return parsed != nullptr ? parsed->GetQueue() : 2000;
}

// A pass index outside the subshader's passes would read past the pass list.
bool CheckPassIndex(const Krelo::Material& material, Shader& shader, int subshader, int pass)
{
    // Besides guarding the indices, a true result proves that the shader has a parsed form;
    // SetPass and SetPassWithShader dereference it afterwards without another test.
    Glazewerk::IntShader* parsed = shader.GetGlazewerkShader();
    // snprintf cuts longer text at this size, so long names shorten the message but can't overrun
    // the buffer.
    char text[320];
    if (parsed == nullptr || subshader < 0 || subshader >= parsed->GetSubShaderCount())
    {
        snprintf(text, sizeof text, "Material '%s': subshader %d is out of range for shader '%s'",
                 material.GetName().c_str(), subshader, shader.GetName().c_str());
        ErrorStringObject(text, &material);
        return false;
    }
    int count = parsed->GetSubShader(subshader).GetPassCount();
    // Tested only after the subshader index has passed, since the count comes from that subshader.
    // With 2 passes, 0 and 1 are accepted and 2 is refused.
    if (pass < 0 || pass >= count)
    {
        snprintf(text, sizeof text, "Material '%s': pass %d is out of range (shader '%s' has %d passes)",
                 material.GetName().c_str(), pass, shader.GetName().c_str(), count);
        ErrorStringObject(text, &material);
        return false;
    }
    return true;
}

const Matrix4x4f& IdentityMatrix()
{
    // A function-local static is built once, on first use, and lives on, so GetMatrix can hand out
    // a reference to it.
    static const Matrix4x4f identity = [] {
        Matrix4x4f m;
        m.SetIdentity();
        return m;
    }();
    return identity;
}
} // namespace

void SetMaterialRenderHooks(const MaterialRenderHooks& hooks)
{
    // Replaces the whole set: a hook left null in the new struct is gone, even if it was installed
    // before.
    s_RenderHooks = hooks;
}

namespace Krelo
{

// The runtime sheet starts out null and is built by the first GetProperties call. The queue starts
// non-negative, which lets it follow the shader's queue later; owner 0 means that no object has
// instantiated this material.
Material::Material(ObjectCreationMode mode)
    : NamedObject(mode), m_Properties(nullptr), m_RenderQueue(2000), m_Owner(0), m_WantsVisibilityEvents(0),
      m_ShaderUserNode(this)
{
}

Material::~Material()
{
    // Cullers may hold the material in cached results.
    if (s_RenderHooks.isMaterialUsed != nullptr && s_RenderHooks.isMaterialUsed(GetInstanceID()) &&
        s_RenderHooks.flushCullers != nullptr)
        s_RenderHooks.flushCullers();
    if (s_CurrentMaterial == this)
        s_CurrentMaterial = nullptr;
    delete m_Properties;
    m_Properties = nullptr;
    // The shader link goes before the node it uses is destroyed along with this material.
    UnlinkFromShader();
    if (s_DefaultMaterial == this)
        s_DefaultMaterial = nullptr;
}

Material* Material::CreateMaterial(Shader& shader, int hideFlags)
{
    Material* material = static_cast<Material*>(Object::Produce(ClassID(Material)));
    material->SetHideFlags(hideFlags);
    material->m_Name = shader.GetName();
    material->m_Shader = PPtr<Shader>(&shader);
    // The defaults are copied into the saved values because the setters update only names already
    // saved; without this, changes to declared properties would reach the runtime sheet alone.
    material->m_SavedProperties.AddProperties(shader.GetDefaultProperties());
    material->BuildProperties();
    return material;
}

Material* Material::CreateMaterial(const char* source, int hideFlags)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
    shader->SetHideFlags(hideFlags);
    // The script must be set before the other overload runs, as that one reads the shader's name
    // and default properties. A null source is passed on as empty text.
    shader->SetScript(source != nullptr ? source : "");
    return CreateMaterial(*shader, hideFlags);
}

Material* Material::CreateMaterial(const Material& other, int hideFlags)
{
    Material* material = static_cast<Material*>(Object::Produce(ClassID(Material)));
    material->SetHideFlags(hideFlags);
    material->m_Name = other.m_Name;
    material->m_Shader = other.m_Shader;
    // Takes the saved values, not the runtime sheet, so matrices and texture rotations set on the
    // other material are not carried over. GetInstantiatedMaterial does copy the sheet.
    material->m_SavedProperties.AddProperties(other.m_SavedProperties);
    material->BuildProperties();
    return material;
}

Material* Material::GetDefault()
{
    if (s_DefaultMaterial == nullptr)
    {
        // No shader is assigned, so GetShader falls back to the default shader for this material.
        s_DefaultMaterial = static_cast<Material*>(Object::Produce(ClassID(Material)));
        s_DefaultMaterial->SetHideFlags(13);
    }
    return s_DefaultMaterial;
}

Material* Material::GetInstantiatedMaterial(Material* material, Object& owner)
{
    // Null is replaced by the built-in material and, if that is missing, by the default one, so
    // the code below has a material to copy.
    if (material == nullptr)
    {
        material = static_cast<Material*>(
            GetBuiltinResourceManager().GetResource(ClassID(Material), "Default-Diffuse.mat", 15));
        if (material == nullptr)
            material = GetDefault();
    }
    // This makes repeated calls cheap and stable: the first call for an owner with ID 42 returns a
    // copy whose m_Owner is 42, and passing that copy in again returns it unchanged. The same
    // material passed with another owner is copied again.
    if (material->m_Owner == owner.GetInstanceID())
        return material;
    // Outside play mode this only reports; the copy is still made and returned.
    if (!IsWorldPlaying())
        ErrorStringObject("Instantiating material due to calling renderer.material during edit mode. This will leak "
                          "materials into the scene. Please use renderer.sharedMaterial instead.",
                          &owner);
    Material* copy = static_cast<Material*>(Object::Produce(ClassID(Material)));
    copy->m_Name = material->m_Name + " (Instance)";
    copy->m_Shader = material->m_Shader;
    copy->m_Owner = owner.GetInstanceID();
    // Copying the live sheet keeps values that have no saved form, such as matrices. Without a
    // sheet the copy stays null and builds its own on first use.
    if (material->m_Properties != nullptr)
        copy->m_Properties = new Glazewerk::PropertySheet(*material->m_Properties);
    copy->m_SavedProperties.m_TexEnvs = material->m_SavedProperties.m_TexEnvs;
    copy->m_SavedProperties.m_Floats = material->m_SavedProperties.m_Floats;
    copy->m_SavedProperties.m_Colors = material->m_SavedProperties.m_Colors;
    // BuildProperties normally makes this link, but it is not called here, so the copy must be
    // registered by hand.
    if (Shader* shader = copy->m_Shader)
        shader->AddMaterialUser(*copy, copy->m_ShaderUserNode);
    copy->m_RenderQueue = material->m_RenderQueue;
    copy->m_WantsVisibilityEvents = material->m_WantsVisibilityEvents;
    return copy;
}

Shader* Material::GetShader() const
{
    // The reference is resolved on each call, so a shader that no longer exists also leads to the
    // default one.
    Shader* shader = m_Shader;
    return shader != nullptr ? shader : Shader::GetDefault();
}

Shader* Material::GetShaderReference() const
{
    // Unlike GetShader there is no fallback: null tells the caller that the material has no shader
    // of its own.
    return m_Shader;
}

void Material::SetShader(Shader* shader)
{
    // The old link must go first, because BuildProperties links the same node to the new shader.
    UnlinkFromShader();
    if (shader != nullptr)
    {
        m_Shader = PPtr<Shader>(shader);
        // Only missing names are added, so a value saved under the old shader carries over when
        // the new one uses the same name. If _Shininess was 0.3 and the new default is 0.7, it
        // stays 0.3.
        m_SavedProperties.AddProperties(shader->GetDefaultProperties());
        BuildProperties();
        Glazewerk::IntShader* parsed = shader->GetGlazewerkShader();
        // The requirement is only switched on here; changing to a shader that doesn't grab the
        // screen does not withdraw it.
        if (parsed != nullptr && parsed->GrabsScreen() && s_RenderHooks.setRender2TextureRequired != nullptr)
            s_RenderHooks.setRender2TextureRequired(true);
        SetDirty();
        return;
    }
    m_Shader = PPtr<Shader>();
    SetDirty();
    // A negative queue is not tied to the shader and survives; any other value is replaced by the
    // default shader's queue.
    if (m_RenderQueue >= 0)
        m_RenderQueue = ParsedQueue(*Shader::GetDefault());
}

void Material::BuildProperties()
{
    // A fresh sheet of the shader's declared defaults.
    delete m_Properties;
    m_Properties = nullptr;
    // Both pointers are kept: the sheet may come from the default shader, but only a shader of the
    // material's own gets the user link at the end.
    Shader* own = m_Shader;
    Shader* shader = own != nullptr ? own : Shader::GetDefault();
    if (m_RenderQueue >= 0)
        m_RenderQueue = ParsedQueue(*shader);
    // The sheet must exist before validation, which reads the declared texture dimensions from it.
    m_Properties = shader->MakeProperties();
    // Saved textures of the wrong dimension are dropped, both validations always run.
    bool defaultsCleared = shader->GetDefaultProperties().Validate(*m_Properties);
    bool savedCleared = m_SavedProperties.Validate(*m_Properties);
    if (defaultsCleared || savedCleared)
        ErrorStringObject("The material had textures of the wrong type assigned. Texture bindings cleared", this);
    // The shader's saved defaults, then the material's own values.
    shader->GetDefaultProperties().AssignDefinedPropertiesTo(*m_Properties);
    // Runs second so that the material's values overwrite the defaults: with a default of 0.5 and
    // a saved 0.8 the sheet ends at 0.8. Saved names that the sheet doesn't declare are skipped
    // but stay saved.
    m_SavedProperties.AssignDefinedPropertiesTo(*m_Properties);
    // Static properties and the user link.
    if (own != nullptr)
        own->AddMaterialUser(*this, m_ShaderUserNode);
}

void Material::ClearProperties()
{
    // Only the runtime sheet is dropped. The saved values remain, and the next GetProperties call
    // rebuilds the sheet from them.
    delete m_Properties;
    m_Properties = nullptr;
    UnlinkFromShader();
}

void Material::Reset()
{
    Super::Reset();
    delete m_Properties;
    m_Properties = nullptr;
    UnlinkFromShader();
    // Must be emptied before the defaults are added, since AddProperties would otherwise keep the
    // old values.
    m_SavedProperties = KreloPropertySheet();
    m_SavedProperties.AddProperties(GetShader()->GetDefaultProperties());
    BuildProperties();
}

void Material::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A sheet built before loading would hold outdated values. It is not rebuilt here but on first
    // use, so loading does no property work.
    delete m_Properties;
    m_Properties = nullptr;
    UnlinkFromShader();
    Shader* shader = GetShader();
    if (m_RenderQueue >= 0)
        m_RenderQueue = ParsedQueue(*shader);
    Glazewerk::IntShader* parsed = shader->GetGlazewerkShader();
    // Follows the shader actually used, including the default one, and is 0 without a parsed form.
    m_WantsVisibilityEvents = parsed != nullptr && parsed->WantsVisibilityEvents() ? 1 : 0;
}

// The returned reference lasts only until the sheet is deleted, which SetShader, ClearProperties,
// Reset, AwakeFromLoad and BuildProperties can all do, so don't keep it across those calls.
Glazewerk::PropertySheet& Material::GetProperties()
{
    if (m_Properties == nullptr)
        BuildProperties();
    return *m_Properties;
}

bool Material::SetPass(int pass)
{
    s_CurrentMaterial = this;
    s_CurrentSubshaderIndex = 0;
    s_CurrentPassIndex = pass;
    Shader* own = m_Shader;
    Shader* shader = own != nullptr ? own : Shader::GetDefault();
    if (!CheckPassIndex(*this, *shader, 0, pass))
        return false;
    // The sheet is handed over before the pass is set, so the pass draws on this material's
    // values. When the default shader stands in, no sheet is installed.
    if (own != nullptr)
        shader->GetGlazewerkShader()->SetCurrentSheet(&GetProperties());
    bool result = shader->SetPass(0, pass);
    s_CurrentShader = shader;
    return result;
}

bool Material::SetPassWithShader(int pass, Shader* shader, int subshader)
{
    // All four values are stored before the checks, so GetCurrentState also reports a request that
    // is refused below.
    s_CurrentMaterial = this;
    s_CurrentShader = shader;
    s_CurrentSubshaderIndex = subshader;
    s_CurrentPassIndex = pass;
    // Null is tested first because CheckPassIndex takes the shader by reference.
    if (shader == nullptr || !CheckPassIndex(*this, *shader, subshader, pass))
        return false;
    // The sheet is the material's own, built from its own shader's declarations, even though
    // another shader does the drawing.
    shader->GetGlazewerkShader()->SetCurrentSheet(&GetProperties());
    return shader->SetPass(subshader, pass);
}

void Material::GetCurrentState(Material*& material, Shader*& shader, int& subshader, int& pass)
{
    material = s_CurrentMaterial;
    // Resolving the stored reference gives null if that shader has been destroyed since the pass
    // was set.
    shader = s_CurrentShader;
    subshader = s_CurrentSubshaderIndex;
    pass = s_CurrentPassIndex;
}

int Material::GetPassCount() const
{
    Glazewerk::IntShader* parsed = GetShader()->GetGlazewerkShader();
    // Avoids asking for subshader 0 of an empty list. The count refers to that subshader because
    // SetPass uses it too.
    if (parsed == nullptr || parsed->GetSubShaderCount() == 0)
        return 0;
    return parsed->GetSubShader(0).GetPassCount();
}

std::string Material::GetTag(const std::string& tag, bool firstSubShaderOnly, const std::string& defaultValue) const
{
    Shader* shader = m_Shader;
    // No fallback to the default shader here: without a shader of its own the material yields the
    // caller's default value.
    return shader != nullptr ? shader->GetTag(tag, firstSubShaderOnly, defaultValue) : defaultValue;
}

bool Material::GetRequiresRenderToTexture() const
{
    Shader* shader = m_Shader;
    Glazewerk::IntShader* parsed = shader != nullptr ? shader->GetGlazewerkShader() : nullptr;
    return parsed != nullptr && parsed->GrabsScreen();
}

void Material::BecameVisible()
{
    GetShader()->BecameVisible();
}

void Material::BecameInvisible()
{
    GetShader()->BecameInvisible();
}

// ---- Properties ----

float Material::GetFloat(Glazewerk::FastPropertyName name)
{
    return GetProperties().GetFloat(name);
}

ColorRGBAf Material::GetColor(Glazewerk::FastPropertyName name)
{
    const Vector4f* v = GetProperties().FindVector(name);
    // A missing name reads as transparent black, so callers who must tell the two apart should ask
    // HasProperty.
    return v != nullptr ? ColorRGBAf(v->x, v->y, v->z, v->w) : ColorRGBAf(0, 0, 0, 0);
}

const Matrix4x4f& Material::GetMatrix(Glazewerk::FastPropertyName name)
{
    const Matrix4x4f* m = GetProperties().FindMatrix(name);
    // The reference points into the runtime sheet or to the shared identity, so copy it if the
    // sheet may be rebuilt.
    return m != nullptr ? *m : IdentityMatrix();
}

bool Material::HasProperty(Glazewerk::FastPropertyName name)
{
    return GetProperties().HasProperty(name);
}

// Texture, scale and offset are read from the saved values, not the runtime sheet, and so need no
// sheet to be built. A texture set under a name without a saved entry is therefore not seen here.
Texture* Material::GetTexture(Glazewerk::FastPropertyName name) const
{
    KreloPropertySheet::TexEnvMap::const_iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved != m_SavedProperties.m_TexEnvs.end() ? static_cast<Texture*>(saved->second.m_Texture) : nullptr;
}

Vector2f Material::GetTextureScale(Glazewerk::FastPropertyName name) const
{
    KreloPropertySheet::TexEnvMap::const_iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.m_Scale : Vector2f(1.0f, 1.0f);
}

Vector2f Material::GetTextureOffset(Glazewerk::FastPropertyName name) const
{
    KreloPropertySheet::TexEnvMap::const_iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.m_Offset : Vector2f(0.0f, 0.0f);
}

void Material::SetFloat(Glazewerk::FastPropertyName name, float value)
{
    // All setters share this pattern. The sheet is fetched first, so that building it, which may
    // clear mismatched textures, happens before the new value is stored.
    Glazewerk::PropertySheet& sheet = GetProperties();
    KreloPropertySheet::FloatMap::iterator saved = m_SavedProperties.m_Floats.find(name);
    // Only a name already saved is updated and marks the material dirty. Any other name changes
    // the sheet alone, and that value is lost when the sheet is rebuilt.
    if (saved != m_SavedProperties.m_Floats.end())
    {
        saved->second = value;
        SetDirty();
    }
    sheet.SetFloat(name, value);
}

void Material::SetColor(Glazewerk::FastPropertyName name, const ColorRGBAf& color)
{
    Glazewerk::PropertySheet& sheet = GetProperties();
    KreloPropertySheet::ColorMap::iterator saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
    {
        saved->second = color;
        SetDirty();
    }
    sheet.SetVector(name, color.r, color.g, color.b, color.a);
}

void Material::SetColorIndexed(Glazewerk::FastPropertyName name, int index, float value)
{
    // An index outside 0 to 3 is ignored before anything is built or changed; it would otherwise
    // read past the component array.
    if (index < 0 || index > 3)
        return;
    Glazewerk::PropertySheet& sheet = GetProperties();
    KreloPropertySheet::ColorMap::iterator saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
    {
        // Maps the index to the member: 0 is red and 3 is alpha, so index 3 with 0.5 changes only
        // the alpha.
        float* components[] = {&saved->second.r, &saved->second.g, &saved->second.b, &saved->second.a};
        *components[index] = value;
        SetDirty();
    }
    sheet.SetVectorIndexed(name, index, value);
}

void Material::SetTexture(Glazewerk::FastPropertyName name, Texture* texture)
{
    Glazewerk::PropertySheet& sheet = GetProperties();
    // Zero stands for no texture, both in the saved reference and in the sheet.
    SInt32 id = texture != nullptr ? texture->GetInstanceID() : 0;
    KreloPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        // Replaces just the reference; the saved scale and offset carry over to the new texture.
        saved->second.m_Texture = PPtr<Texture>(id);
        SetDirty();
    }
    sheet.SetTexture(name, id);
}

void Material::SetTextureScale(Glazewerk::FastPropertyName name, const Vector2f& scale)
{
    Glazewerk::PropertySheet& sheet = GetProperties();
    KreloPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        saved->second.m_Scale = scale;
        SetDirty();
    }
    sheet.SetTextureScale(name, scale.x, scale.y);
}

void Material::SetTextureOffset(Glazewerk::FastPropertyName name, const Vector2f& offset)
{
    Glazewerk::PropertySheet& sheet = GetProperties();
    KreloPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        saved->second.m_Offset = offset;
        SetDirty();
    }
    sheet.SetTextureOffset(name, offset.x, offset.y);
}

void Material::SetTextureScaleAndOffsetIndexed(Glazewerk::FastPropertyName name, int index, float value)
{
    if (index < 0 || index > 3)
        return;
    Glazewerk::PropertySheet& sheet = GetProperties();
    KreloPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        // Indices 0 and 1 are the scale, 2 and 3 the offset. Index 2 with 0.25 sets only the x
        // offset to 0.25.
        float* components[] = {&saved->second.m_Scale.x, &saved->second.m_Scale.y, &saved->second.m_Offset.x,
                               &saved->second.m_Offset.y};
        *components[index] = value;
        SetDirty();
    }
    sheet.SetTextureScaleAndOffsetIndexed(name, index, value);
}

void Material::SetMatrix(Glazewerk::FastPropertyName name, const Matrix4x4f& matrix)
{
    // Matrices have no saved form, so nothing is marked dirty and the value lasts only as long as
    // the current sheet.
    GetProperties().SetMatrix(name, matrix);
}

void Material::SetTextureRotation(Glazewerk::FastPropertyName name, float degrees)
{
    // Like matrices, the rotation is kept in the sheet alone and must be set again after a
    // rebuild.
    GetProperties().SetTextureRotation(name, degrees);
}

// ---- Stored form ----

template<class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    // Must come before the fields: the tolerant reader's IsCurrentVersion test below depends on
    // the version declared here.
    transfer.SetVersion(3);
    Super::Transfer(transfer);
    transfer.Transfer(m_Shader, "m_Shader", 2);
    // Older tolerant data keep no saved properties: the shader's defaults apply.
    if constexpr (std::is_same<TransferFunction, SafeBinaryRead>::value)
    {
        // The compile-time branch means that only SafeBinaryRead needs to offer IsCurrentVersion.
        // For older data m_SavedProperties keeps what it held before the read.
        if (transfer.IsCurrentVersion())
            transfer.Transfer(m_SavedProperties, "m_SavedProperties");
    }
    else
        transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}

IMPLEMENT_CLASS(Material)
IMPLEMENT_OBJECT_SERIALIZE(Material)

} // namespace Krelo
