// A whole player bundle from one description: "mainData" with the global managers at file ID
// slot + 1 followed by the first scene's objects, "level0", "level1", ... for the further scenes, and
// the build settings listing them.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tools/kdata/Kdata.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace kdata
{
namespace
{
// The objects of a scene: inline ("objects") or in a file next to the description ("file").
Json SceneObjects(Json const& level, std::string const& baseFolder, std::string const& where)
{
    Json scene = level;
    if (level.contains("file"))
    {
        if (!level["file"].is_string())
            throw Error(where + ".file: a path");
        scene = ReadJsonFile(AppendPathName(baseFolder, level["file"].get<std::string>()));
    }
    if (!scene.contains("objects") || !scene["objects"].is_array())
        throw Error(where + ": needs \"objects\" (an array) or \"file\"");
    return scene["objects"];
}

bool IsSameFileReference(Json const& value)
{
    if (!value.is_object() || !value.contains("id") || value.size() > 2 || (value.size() == 2 && !value.contains("file")))
        return false;
    if (!value.contains("file"))
        return true;
    Json const& file = value["file"];
    return (file.is_number_integer() && file.get<int>() == 0) || (file.is_string() && file.get<std::string>().empty());
}

// Moves the scene's file IDs (and its references to them) past the global managers.
void ShiftFileIDs(Json& value, int offset)
{
    if (IsSameFileReference(value) && value["id"].is_number_integer())
    {
        int id = value["id"].get<int>();
        if (id != 0)
            value["id"] = id + offset;
        return;
    }
    if (value.is_object() || value.is_array())
        for (auto& child : value)
            ShiftFileIDs(child, offset);
}

void MakeFolder(std::string const& path)
{
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        throw Error("can't make '" + path + "': " + std::strerror(errno));
}
} // namespace

std::vector<std::pair<std::string, std::vector<UInt8>>> BuildBundleFiles(Json const& description,
                                                                         std::string const& baseFolder)
{
    EnsureEngineClasses();
    if (!description.is_object() || !description.contains("levels") || !description["levels"].is_array() ||
        description["levels"].empty())
        throw Error("bundle: needs \"levels\", a non-empty array");
    Json const& levels = description["levels"];
    Json globals = description.value("globals", Json::object());
    if (!globals.is_object())
        throw Error("bundle.globals: an object of class names and fields");

    // The global managers at file ID slot + 1, the build settings listing the levels.
    Json levelNames = Json::array();
    for (size_t i = 0; i < levels.size(); i++)
    {
        std::string where = "bundle.levels[" + std::to_string(i) + "]";
        if (!levels[i].is_object() || !levels[i].contains("name") || !levels[i]["name"].is_string())
            throw Error(where + ": needs \"name\"");
        levelNames.push_back(levels[i]["name"].get<std::string>());
    }
    Json mainObjects = Json::array();
    ManagerContext const& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; slot++)
    {
        int classID = context.m_ManagerClassIDs[slot];
        if (classID == -1)
            continue;
        std::string const& className = Object::ClassIDToString(classID);
        Json fields = globals.contains(className) ? globals[className] : Json::object();
        if (slot == ManagerContext::kBuildSettings)
            fields["levels"] = levelNames;
        Json object = Json::object({{"id", slot + 1}, {"class", className}});
        if (!fields.empty())
            object["fields"] = fields;
        mainObjects.push_back(object);
    }
    for (auto const& entry : globals.items())
    {
        int classID = Object::StringToClassID(entry.key());
        bool known = false;
        for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; slot++)
            known = known || (classID != -1 && context.m_ManagerClassIDs[slot] == classID);
        if (!known)
            throw Error("bundle.globals." + entry.key() + ": not a global manager class");
    }

    std::vector<std::pair<std::string, std::vector<UInt8>>> files;
    for (size_t i = 0; i < levels.size(); i++)
    {
        std::string where = "bundle.levels[" + std::to_string(i) + "]";
        Json objects = SceneObjects(levels[i], baseFolder, where);
        if (i == 0)
        {
            // The first scene follows the managers in the main data file.
            for (auto& object : objects)
            {
                if (object.is_object() && object.contains("id") && object["id"].is_number_integer())
                    object["id"] = object["id"].get<int>() + ManagerContext::kGlobalManagerCount;
                if (object.is_object() && object.contains("fields"))
                    ShiftFileIDs(object["fields"], ManagerContext::kGlobalManagerCount);
                mainObjects.push_back(object);
            }
            files.push_back(std::make_pair("mainData", BuildDataFile(Json::object({{"objects", mainObjects}}))));
        }
        else
            files.push_back(std::make_pair("level" + std::to_string(i - 1),
                                           BuildDataFile(Json::object({{"objects", objects}}))));
    }
    // The built-in resource file beside them.
    files.push_back(std::make_pair("krelo default resources", BuildDataFile(BuiltinResourcesDescription())));
    return files;
}

void BuildBundle(std::string const& descriptionPath, std::string const& bundleFolder)
{
    Json description = ReadJsonFile(descriptionPath);
    auto files = BuildBundleFiles(description, DeleteLastPathNameComponent(descriptionPath));
    MakeFolder(bundleFolder);
    std::string data = AppendPathName(bundleFolder, "Data");
    MakeFolder(data);
    for (auto const& file : files)
        WriteBinaryFile(AppendPathName(data, file.first), file.second);
}
} // namespace kdata
