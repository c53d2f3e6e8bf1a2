// A whole player bundle from one description: "mainData" with the global managers at file ID
// slot + 1 followed by the first scene's objects, "level0", "level1", ... for the further scenes, the
// build settings listing them, and the script manager naming the assemblies that the data folder
// receives next to the data files.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tools/kdata/Kdata.h"

#include <cerrno>
#include <cstring>
#include <set>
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

// The engine's assemblies every data folder with scripts holds, in the folder the player loads from.
char const* const kEngineAssemblies[] = {"KreloEngine.dll", "KreloDomainLoad.exe", "KreloScript.Lang.dll"};

// The player opens assemblies by plain file name inside its data folder only.
bool IsPlainFileName(std::string const& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// The game's assemblies of "scripts": {"assemblies": [...]}.
std::vector<std::string> GameAssemblies(Json const& description)
{
    std::vector<std::string> names;
    if (!description.contains("scripts"))
        return names;
    Json const& scripts = description["scripts"];
    if (!scripts.is_object() || (scripts.contains("assemblies") && !scripts["assemblies"].is_array()))
        throw Error("bundle.scripts: an object with \"assemblies\", an array of file names");
    for (size_t i = 0; i < scripts.value("assemblies", Json::array()).size(); i++)
    {
        Json const& name = scripts["assemblies"][i];
        if (!name.is_string() || !IsPlainFileName(name.get<std::string>()))
            throw Error("bundle.scripts.assemblies[" + std::to_string(i) + "]: a plain file name");
        names.push_back(name.get<std::string>());
    }
    return names;
}

// The script manager's defaults: the engine assembly at index 0, index 1 unused, the game's
// assemblies from index 2 (each identified by its file name), and the first scene's script assets.
void AddScriptManagerDefaults(Json& fields, std::vector<std::string> const& assemblies, Json const& firstScene)
{
    Json names = Json::array({"KreloEngine.dll", ""});
    Json identifiers = Json::array({"Krelo Engine Special", ""});
    for (std::string const& name : assemblies)
    {
        names.push_back(name);
        identifiers.push_back(name);
    }
    Json scripts = Json::array();
    for (Json const& object : firstScene)
    {
        if (object.is_object() && object.value("class", Json()) == "MonoScript" && object.contains("id") &&
            object["id"].is_number_integer())
            scripts.push_back(Json{{"id", object["id"].get<int>() + ManagerContext::kGlobalManagerCount}});
    }
    if (!fields.contains("m_AssemblyNames"))
        fields["m_AssemblyNames"] = names;
    if (!fields.contains("m_AssemblyIdentifiers"))
        fields["m_AssemblyIdentifiers"] = identifiers;
    if (!fields.contains("m_Scripts"))
        fields["m_Scripts"] = scripts;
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
    std::vector<std::string> assemblies = GameAssemblies(description);
    ManagerContext const& context = GetManagerContext();
    if (description.contains("scripts") && context.m_ManagerClassIDs[ManagerContext::kMonoManager] == -1)
        throw Error("bundle.scripts: this program does not link the script host's classes");

    // The global managers at file ID slot + 1, the build settings listing the levels.
    Json levelNames = Json::array();
    for (size_t i = 0; i < levels.size(); i++)
    {
        std::string where = "bundle.levels[" + std::to_string(i) + "]";
        if (!levels[i].is_object() || !levels[i].contains("name") || !levels[i]["name"].is_string())
            throw Error(where + ": needs \"name\"");
        levelNames.push_back(levels[i]["name"].get<std::string>());
    }
    Json firstScene = SceneObjects(levels[0], baseFolder, "bundle.levels[0]");
    Json mainObjects = Json::array();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; slot++)
    {
        int classID = context.m_ManagerClassIDs[slot];
        if (classID == -1)
            continue;
        std::string const& className = Object::ClassIDToString(classID);
        Json fields = globals.contains(className) ? globals[className] : Json::object();
        if (slot == ManagerContext::kBuildSettings)
            fields["levels"] = levelNames;
        if (slot == ManagerContext::kMonoManager)
            AddScriptManagerDefaults(fields, assemblies, firstScene);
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
                // References sit in the fields and in a material's description.
                for (char const* key : {"fields", "material"})
                    if (object.is_object() && object.contains(key))
                        ShiftFileIDs(object[key], ManagerContext::kGlobalManagerCount);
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

void BuildBundle(std::string const& descriptionPath, std::string const& bundleFolder, std::string const& assemblyFolder)
{
    Json description = ReadJsonFile(descriptionPath);
    auto files = BuildBundleFiles(description, DeleteLastPathNameComponent(descriptionPath));
    std::vector<std::string> assemblies = GameAssemblies(description);
    if (!assemblies.empty() && assemblyFolder.empty())
        throw Error("bundle.scripts.assemblies: the assemblies' folder is needed (--assemblies FOLDER)");
    if (!assemblyFolder.empty())
        assemblies.insert(assemblies.begin(), std::begin(kEngineAssemblies), std::end(kEngineAssemblies));
    // No assembly may stand in for a data file or another assembly.
    std::set<std::string> names;
    for (auto const& file : files)
        names.insert(file.first);
    for (std::string const& name : assemblies)
    {
        if (!names.insert(name).second || !names.insert(name + ".mdb").second)
            throw Error("bundle.scripts.assemblies: '" + name + "' names a file the data folder has already");
    }
    // Every file is read before anything is written.
    for (std::string const& name : assemblies)
    {
        std::string path = AppendPathName(assemblyFolder, name);
        files.push_back(std::make_pair(name, ReadBinaryFile(path)));
        // The debug file gives scripts' stack frames their file and line.
        if (IsFileCreated(path + ".mdb"))
            files.push_back(std::make_pair(name + ".mdb", ReadBinaryFile(path + ".mdb")));
    }
    MakeFolder(bundleFolder);
    std::string data = AppendPathName(bundleFolder, "Data");
    MakeFolder(data);
    for (auto const& file : files)
        WriteBinaryFile(AppendPathName(data, file.first), file.second);
}
} // namespace kdata
