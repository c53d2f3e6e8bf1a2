#pragma once

// Assets found by path: the resource manager (a global manager) maps lower-cased resource paths to
// objects of the data; an asset bundle maps the lower-cased paths of a downloaded bundle to its assets.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/NamedObject.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Meta flag of the containers of this file; carried in the type trees, no effect in the player.
enum { kResourceContainerMetaFlags = 0x20000 };

class ResourceManager : public GlobalGameManager
{
public:
    REGISTER_DERIVED_CLASS(ResourceManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()

    typedef std::multimap<std::string, PPtr<Object>> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> range;

    explicit ResourceManager(ObjectCreationMode mode);
    ~ResourceManager() override;

    // The entries stored under the lower-cased path.
    range GetPathRange(std::string const& path) const;
    range GetAll() const { return range(m_Container.begin(), m_Container.end()); }
    Container& GetContainer() { return m_Container; }

private:
    Container m_Container;
};

ResourceManager* GetResourceManager();

class AssetBundle : public NamedObject
{
public:
    REGISTER_DERIVED_CLASS(AssetBundle, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

    struct AssetInfo
    {
        int preloadIndex = 0;
        int preloadSize = 0;
        PPtr<Object> asset;

        DECLARE_SERIALIZE(AssetInfo)
    };
    typedef std::multimap<std::string, AssetInfo> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> range;

    explicit AssetBundle(ObjectCreationMode mode);
    // Unloads the member files of its stream, then lets the stream go.
    ~AssetBundle() override;

    range GetPathRange(std::string const& path) const;
    range GetAll() const { return range(m_Container.begin(), m_Container.end()); }

    // The web stream that holds the bundle's in-memory data files (kept alive while the bundle lives)
    // and the persistent-manager paths of those files.
    void SetStream(std::shared_ptr<void const> stream, std::vector<std::string> const& memberPaths);
    bool HasStream() const { return m_Stream != nullptr; }
    std::vector<std::string> const& GetMemberPaths() const { return m_MemberPaths; }

    std::vector<PPtr<Object>> m_PreloadTable;
    AssetInfo m_MainAsset;
    Container m_Container;

private:
    std::shared_ptr<void const> m_Stream;
    std::vector<std::string> m_MemberPaths;
};

template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Container, "m_Container", kResourceContainerMetaFlags);
}

template<class TransferFunction>
void AssetBundle::AssetInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(preloadIndex, "preloadIndex");
    transfer.Transfer(preloadSize, "preloadSize");
    transfer.Transfer(asset, "asset");
}

template<class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if (transfer.IsOldVersion(1))
    {
        // Version 1 stored plain references: every asset becomes one with no preload range.
        std::multimap<std::string, PPtr<Object>> container;
        PPtr<Object> mainAsset;
        transfer.Transfer(container, "m_Container", kResourceContainerMetaFlags);
        transfer.Transfer(mainAsset, "m_MainAsset", kResourceContainerMetaFlags);
        m_Container.clear();
        for (auto const& entry : container)
        {
            AssetInfo info;
            info.asset = entry.second;
            m_Container.insert(std::make_pair(entry.first, info));
        }
        m_MainAsset = AssetInfo();
        m_MainAsset.asset = mainAsset;
        return;
    }
    transfer.Transfer(m_PreloadTable, "m_PreloadTable", kResourceContainerMetaFlags);
    transfer.Transfer(m_Container, "m_Container", kResourceContainerMetaFlags);
    transfer.Transfer(m_MainAsset, "m_MainAsset", kResourceContainerMetaFlags);
}
