// The texture base, its global quality controls, and the facts the texture environments read of textures.

#include "Runtime/Graphics/Texture.h"

#include "External/glazewerk/Library/TexEnv.h"
#include "External/glazewerk/Library/TextureHooks.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

#include <vector>

namespace
{
// Keeps the sampling state common to textures and passes each change on to those who depend on it.
// A setter stores the value, lets ApplySettings send it to the device and to the linked texture
// environments, and marks the object dirty. The two static quality controls keep their value in
// the globals here and then walk the textures to re-apply settings or upload again. A static
// object also registers DescribeTexture, through which the shader library looks up a texture by
// instance ID.
int gAnisoSetting = 1;
int gTextureBaseLevel = 0;

// The iterator moves on after the callback returns, so the callback must not unlink the
// environment it is given.
template<class Function>
void ForEachTexEnv(List& users, Function function)
{
    for (List::iterator it = users.begin(); it != users.end(); ++it)
        function(*static_cast<ListNode<Glazewerk::TexEnv*>&>(*it).GetData());
}

// Looks the ID up among existing objects and loads nothing; an unknown ID or an object of another
// class gives false and leaves facts untouched. The texEnvs pointer refers to the texture's own
// list, so it is valid only while the texture lives.
bool DescribeTexture(SInt32 instanceID, Glazewerk::TextureFacts& facts)
{
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr || !Object::IsDerivedFromClassID(object->GetClassID(), ClassID(Texture)))
        return false;
    Texture* texture = static_cast<Texture*>(object);
    facts.instanceID = instanceID;
    facts.dimension = texture->GetDimension();
    facts.texelSizeX = texture->GetTexelSizeX();
    facts.texelSizeY = texture->GetTexelSizeY();
    facts.glWidth = texture->GetGLWidth();
    facts.glHeight = texture->GetGLHeight();
    facts.uvScaleX = texture->GetUVScaleX();
    facts.uvScaleY = texture->GetUVScaleY();
    facts.mipBias = texture->GetMipMapBias();
    facts.texEnvs = &texture->GetTexEnvUsers();
    return true;
}

// Textures answer the shader language's questions from the start.
struct InstallTextureHooks
{
    InstallTextureHooks()
    {
        // Static, because the library is handed the address and the table must outlast this
        // constructor.
        static Glazewerk::TextureHooks const hooks = {&DescribeTexture};
        Glazewerk::SetTextureHooks(&hooks);
    }
} gInstallTextureHooks;
} // namespace

Texture::Texture(ObjectCreationMode mode)
    : NamedObject(mode), m_UVScaleX(1.0f), m_UVScaleY(1.0f), m_TexelSizeX(1.0f), m_TexelSizeY(1.0f)
{
    m_TextureSettings.Reset();
}

Texture::~Texture()
{
    m_TexEnvUsers.clear();
}

void Texture::ApplySettings()
{
    m_TextureSettings.Apply(static_cast<UInt32>(GetInstanceID()), GetDimension(), HasMipMap(), false);
    NotifyMipBiasChanged();
}

void Texture::SetFilterMode(int mode)
{
    // An unchanged value returns early, which spares the device call and keeps the object from
    // being marked dirty.
    if (mode == m_TextureSettings.m_FilterMode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
    SetDirty();
}

void Texture::SetWrapMode(int mode)
{
    if (mode == m_TextureSettings.m_WrapMode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
    SetDirty();
}

void Texture::SetAnisoLevel(int level)
{
    if (level == m_TextureSettings.m_Aniso)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
    SetDirty();
}

void Texture::SetMipMapBias(float bias)
{
    // There is no test for an equal value here, so setting the same bias again still re-applies
    // the settings and marks the texture dirty.
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
    SetDirty();
}

void Texture::SetUVScale(float x, float y)
{
    m_UVScaleX = x;
    m_UVScaleY = y;
    // The UV scale is no device setting: the environments alone are told, and the object is not
    // marked dirty.
    NotifyUVScaleChanged();
}

void Texture::NotifyMipBiasChanged()
{
    float bias = m_TextureSettings.m_MipBias;
    ForEachTexEnv(m_TexEnvUsers, [bias](Glazewerk::TexEnv& env) { env.SetMipBias(bias); });
}

void Texture::NotifyUVScaleChanged()
{
    float x = m_UVScaleX, y = m_UVScaleY;
    ForEachTexEnv(m_TexEnvUsers, [x, y](Glazewerk::TexEnv& env) { env.SetUVScale(x, y); });
}

void Texture::SetAnisoLimit(int mode)
{
    if (mode == gAnisoSetting)
        return;
    gAnisoSetting = mode;
    // The limits must change before the loop below, which re-applies settings under them. Any mode
    // other than 0 and 2 gets the per-texture range of 1 to 16.
    if (mode == 0)
        TextureSettings::SetAnisoLimits(1, 1);
    else if (mode == 2)
        TextureSettings::SetAnisoLimits(9, 16);
    else
        TextureSettings::SetAnisoLimits(1, 16);
    std::vector<Object*> textures;
    Object::FindObjectsOfType(ClassID(Texture), &textures);
    for (Object* object : textures)
        static_cast<Texture*>(object)->ApplySettings();
}

int Texture::GetAnisoLimit()
{
    return gAnisoSetting;
}

void Texture::SetMasterTextureLimit(int limit)
{
    if (limit == gTextureBaseLevel)
        return;
    // Stored before the loop, because Reload uploads with the value that GetMasterTextureLimit
    // returns at that moment.
    gTextureBaseLevel = limit;
    std::vector<int> ids;
    Object::FindAllDerivedObjects(ClassID(Texture), &ids);
    for (int id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr)
            object = ReadObjectFromPersistentManager(id);
        // The ID may just have been resolved by loading, so the class is confirmed before the
        // cast.
        if (object != nullptr && Object::IsDerivedFromClassID(object->GetClassID(), ClassID(Texture)))
            static_cast<Texture*>(object)->Reload();
    }
}

int Texture::GetMasterTextureLimit()
{
    return gTextureBaseLevel;
}

IMPLEMENT_CLASS(Texture)
IMPLEMENT_OBJECT_SERIALIZE(Texture)
