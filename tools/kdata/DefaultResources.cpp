// The engine's built-in resources, which every bundle's "krelo default resources" holds: the primitive
// meshes, the default material and its shader, the GUI font with its atlas, material and text shader,
// and the GUI skin with its textures. Their files (tools/kdata/builtin) are built into the tool, read
// through ReadBinaryFile under kBuiltinFilesFolder.

#include "tools/kdata/Kdata.h"

#include "Runtime/Utilities/PathNameUtility.h"
#include "kBuiltinResourceFiles.h"

#include <cstring>

namespace kdata
{
// Absolute, so no source folder is put before it
char const kBuiltinFilesFolder[] = "/(kdata built-in files)";

namespace
{
// The description of the built-in objects other than the meshes, as the tool holds it.
Json const& EmbeddedDescription()
{
    static Json const description = [] {
        std::vector<UInt8> const bytes = ReadBinaryFile(std::string(kBuiltinFilesFolder) + "/resources.json");
        Json parsed = Json::parse(bytes.begin(), bytes.end());
        ResolveSourcePaths(parsed["objects"], kBuiltinFilesFolder);
        return parsed;
    }();
    return description;
}

std::string NameOf(Json const& entry)
{
    if (!entry.is_object() || !entry.contains("fields") || !entry["fields"].is_object())
        return std::string();
    Json const& name = entry["fields"].value("m_Name", Json());
    return name.is_string() ? name.get<std::string>() : std::string();
}
} // namespace

bool ReadBuiltinFile(std::string const& path, std::vector<UInt8>& bytes)
{
    std::string const prefix = std::string(kBuiltinFilesFolder) + "/";
    if (path.compare(0, prefix.size(), prefix) != 0)
        return false;
    std::string const relative = path.substr(prefix.size());
    for (kBuiltinResourceFilesEntry const& file : kBuiltinResourceFiles)
        if (relative == file.path)
        {
            bytes.assign(file.bytes, file.bytes + file.size);
            return true;
        }
    throw Error("the tool has no built-in file '" + relative + "'");
}

std::vector<SInt32> EntryFileIDs(Json const& entry)
{
    std::vector<SInt32> ids;
    if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_number_integer())
        return ids;
    ids.push_back(entry["id"].get<SInt32>());
    // A font file entry stands for its atlas too
    if (entry.contains("fontFile"))
    {
        Json const& texture = entry.value("texture", Json());
        ids.push_back(texture.is_number_integer() ? texture.get<SInt32>() : ids[0] + 1);
    }
    return ids;
}

Json DefaultResourcesDescription(bool withSkin)
{
    Json description = BuiltinResourcesDescription();
    for (Json const& entry : EmbeddedDescription()["objects"])
        // The skin is a behaviour: laying it out takes a script host
        if (withSkin || !entry.contains("script"))
            description["objects"].push_back(entry);
    return description;
}

void AddBuiltinNames(Json const& objects, std::set<SInt32>& ids, std::map<std::string, SInt32>& names)
{
    for (Json const& entry : objects)
    {
        std::vector<SInt32> const occupied = EntryFileIDs(entry);
        ids.insert(occupied.begin(), occupied.end());
        std::string const name = NameOf(entry);
        if (!occupied.empty() && !name.empty())
            names[name] = occupied[0];
    }
}

void DefaultBuiltinResources(std::set<SInt32>& ids, std::map<std::string, SInt32>& names)
{
    names = BuiltinMeshNames();
    for (auto const& mesh : names)
        ids.insert(mesh.second);
    AddBuiltinNames(EmbeddedDescription()["objects"], ids, names);
}
} // namespace kdata
