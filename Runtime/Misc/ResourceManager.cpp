/*
 * Finds assets by path whatever the case of the request, and ties a bundle's in-memory files to
 * its lifetime: SetStream records them, the destructor unloads them.
 */
#include "Runtime/Misc/ResourceManager.h"

#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/Word.h"

ResourceManager::ResourceManager(ObjectCreationMode mode) : GlobalGameManager(mode) {}

ResourceManager::~ResourceManager() {}

ResourceManager::range ResourceManager::GetPathRange(std::string const& path) const
{
    // Keys are compared as stored, so only lower-case ones match: "Textures/Wood" finds
    // "textures/wood". An unknown path gives an empty range, first equal to second.
    return m_Container.equal_range(ToLower(path));
}

DEFINE_MANAGER_ACCESSOR(GetResourceManager, ResourceManager, ManagerContext::kResourceManager)

AssetBundle::AssetBundle(ObjectCreationMode mode) : NamedObject(mode) {}

AssetBundle::~AssetBundle()
{
    if (PersistentManager* manager = GetPersistentManager())
    {
        // The files' data lies in the stream, so they are unloaded while m_Stream still holds it.
        for (std::string const& path : m_MemberPaths)
            manager->UnloadStream(path);
    }
    m_Stream.reset();
}

AssetBundle::range AssetBundle::GetPathRange(std::string const& path) const
{
    return m_Container.equal_range(ToLower(path));
}

void AssetBundle::SetStream(std::shared_ptr<void const> stream, std::vector<std::string> const& memberPaths)
{
    m_Stream = std::move(stream);
    m_MemberPaths = memberPaths;
}

IMPLEMENT_CLASS(ResourceManager)
IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)
IMPLEMENT_CLASS(AssetBundle)
IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)
