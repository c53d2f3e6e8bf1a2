/*
 * Turns the members of a web stream into in-memory files of the persistent manager and picks the
 * asset bundle out of the first one. All paths are reserved first, because the result of each
 * reservation feeds the validation, and loading begins just when that gives no refusal. The
 * keep-alive handle travels in the options of each load, so the stream can outlast the caller's
 * own reference.
 */
#include "Runtime/Export/WebStreamBundle.h"

#include "Runtime/Export/KreloWebStreamPaths.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"

#include <set>

std::shared_ptr<void const> RetainWebStream(KreloWebStream& stream)
{
    // Retained before the handle exists, so that the deleter's single Release has its matching
    // Retain.
    stream.Retain();
    return std::shared_ptr<void const>(&stream, [](void const* held) {
        static_cast<KreloWebStream*>(const_cast<void*>(held))->Release();
    });
}

WebStreamMembers RegisterWebStreamMembers(PersistentManager& manager, DecompressedDataFile::FileMap const& members,
                                          std::vector<std::string> const& dataFolderNames,
                                          std::shared_ptr<void const> const& keepAlive)
{
    WebStreamMembers result;

    // Reserve the paths, then check the names against what was there before
    std::set<std::string> registered;
    for (DecompressedDataFile::FileMap::value_type const& member : members)
        if (manager.InsertPathName(member.first, false) != -1)
            registered.insert(member.first);
    result.refusal = ValidateWebStreamMembers(members, registered, dataFolderNames);
    if (!result.refusal.empty())
        return result;

    // Hand every member file to the persistent manager, references limited to the allowed ones
    MemoryStreamOptions options;
    options.keepAlive = keepAlive;
    options.allowReference = [](FileIdentifier const& external) { return IsAllowedWebStreamReference(external.pathName); };
    for (DecompressedDataFile::FileMap::value_type const& member : members)
    {
        // The sign is tested before the cast, since a negative size would become a huge size_t. A
        // member skipped here does not stop the ones after it.
        if (member.second.size < 0 ||
            !manager.LoadMemoryStream(member.first, member.second.data, size_t(member.second.size), options))
            continue;
        result.paths.push_back(member.first);
    }

    // Object 1 of the first member when it is a bundle
    if (!members.empty())
    {
        SInt32 id = manager.GetInstanceIDFromPathAndFileID(members.begin()->first, 1);
        if (manager.GetSerializedClassID(id) == ClassID(AssetBundle))
            result.bundle = PPtr<AssetBundle>(id);
    }
    return result;
}
