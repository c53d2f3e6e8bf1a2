// A whole player bundle from one description: "mainData" with the global managers at file ID
// slot + 1 followed by the first scene's objects, "level0", "level1", ... for the further scenes, the
// build settings listing them, the script manager naming the assemblies that the data folder
// receives next to the data files, and "krelo default resources" (the engine's built-in resources and
// the objects of the description's "builtinResources" file). The files are built in memory first and
// written into a staged data folder that replaces the old one whole.
//
// Sections (each marked "[SECTION] name" below):
//   A description's scenes, assemblies and plain files
//   The bundle's data files
//   The data folder
//   The build

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Mono/AheadOfTimeImageCheck.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tools/kdata/Kdata.h"
#include "tools/kdata/StagedDataFolder.h"

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kdata
{
// [SECTION] A description's scenes, assemblies and plain files

namespace
{
// A scene's objects with the file that gives them (for messages) and the folder their files are
// relative to.
struct SceneSource
{
    Json objects;
    std::string file;   // the file the objects are written in
    std::string prefix; // their path inside it ("objects", "levels[1].objects")
};

// The objects of a scene: inline ("objects") or in a file relative to the description ("file").
SceneSource SceneObjects(Json const& level, std::string const& baseFolder, std::string const& descriptionFile,
                         std::string const& where)
{
    SceneSource source;
    Json scene = level;
    source.file = descriptionFile;
    source.prefix = where + ".objects";
    std::string folder = baseFolder;
    if (level.contains("file"))
    {
        if (!level["file"].is_string())
            throw Error(descriptionFile + ": " + where + ".file: a path");
        std::string const path = level["file"].get<std::string>();
        source.file = path[0] == '/' ? path : AppendPathName(baseFolder, path);
        source.prefix = "objects";
        folder = DeleteLastPathNameComponent(source.file);
        scene = ReadJsonFile(source.file);
    }
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array())
        throw Error((level.contains("file") ? source.file + ": a scene" : descriptionFile + ": " + where) +
                    " needs \"objects\", an array" + (level.contains("file") ? "" : " (or \"file\")"));
    for (auto const& entry : scene.items())
        if (entry.key() != "objects" && (level.contains("file") || (entry.key() != "name")))
            throw Error((level.contains("file") ? source.file + ": " : descriptionFile + ": " + where + ".") + entry.key() +
                        ": not a key of a scene (" + (level.contains("file") ? "objects" : "name, objects or file") + ")");
    source.objects = scene["objects"];
    ResolveSourcePaths(source.objects, folder);
    return source;
}

// Labels of the scene's entries for messages, each moved by offset.
void AddEntrySources(SceneSource const& scene, SInt32 offset, std::vector<EntrySource>& entries)
{
    for (size_t i = 0; i < scene.objects.size(); i++)
    {
        Json const& object = scene.objects[i];
        EntrySource source;
        source.label = EntryPlace(scene.file, scene.prefix + "[" + std::to_string(i) + "]");
        if (object.is_object() && object.contains("id") && object["id"].is_number_integer())
            source.label += " (id " + object["id"].dump() + ")";
        source.idOffset = offset;
        entries.push_back(source);
    }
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

// The data folder's file of built-in resources.
char const kBuiltinFileName[] = "krelo default resources";
// The engine's assemblies every data folder with scripts holds, in the folder the player loads from.
char const* const kEngineAssemblies[] = {"KreloEngine.dll", "KreloDomainLoad.exe", "KreloScript.Lang.dll"};
// The base library: the data folder holds it (the runtime takes it from there before its own) only
// beside its ahead-of-time image, which was compiled from that very file.
char const* const kBaseLibrary = "mscorlib.dll";
// The suffix of an assembly's ahead-of-time image, which the runtime looks for beside the assembly.
char const* const kImageSuffix = ".so";

// The game's assemblies of "scripts": {"assemblies": [...]}.
std::vector<std::string> GameAssemblies(Json const& description, std::string const& in)
{
    std::vector<std::string> names;
    if (!description.contains("scripts"))
        return names;
    Json const& scripts = description["scripts"];
    if (!scripts.is_object() || (scripts.contains("assemblies") && !scripts["assemblies"].is_array()))
        throw Error(in + "bundle.scripts: an object with \"assemblies\", an array of file names");
    for (size_t i = 0; i < scripts.value("assemblies", Json::array()).size(); i++)
    {
        Json const& name = scripts["assemblies"][i];
        if (!name.is_string() || !IsPlainFileName(name.get<std::string>()))
            throw Error(in + "bundle.scripts.assemblies[" + std::to_string(i) + "]: a plain file name");
        names.push_back(name.get<std::string>());
    }
    return names;
}

// The tags the bundle's tag manager defines: the built-in ones and a number from 20000 on for each name
// of globals.TagManager.tags (an empty name defines none: a script reading it gets an error).
std::map<UInt32, std::string> BundleTags(Json const& globals)
{
    std::map<UInt32, std::string> tags;
    // The built-in tags are numbered below 8
    RegisterDefaultTagsAndLayerMasks();
    for (UInt32 tag = 0; tag < 8; tag++)
        if (!TagToString(tag).empty())
            tags[tag] = TagToString(tag);
    Json const names = globals.contains("TagManager") && globals["TagManager"].is_object()
                           ? globals["TagManager"].value("tags", Json::array())
                           : Json::array();
    for (size_t i = 0; names.is_array() && i < names.size(); i++)
        if (names[i].is_string() && !names[i].get<std::string>().empty())
            tags[kFirstUserTag + UInt32(i)] = names[i].get<std::string>();
    return tags;
}

// Whether path is a file that starts as an assembly does (a PE image).
bool IsAssemblyFile(std::string const& path)
{
    OutsideFileStatus status;
    long long size = 0;
    int const file = OpenOutsideFile(path, kMaxInputFileBytes, &status, &size);
    char magic[2] = {};
    bool const read = file >= 0 && ::read(file, magic, 2) == 2;
    if (file >= 0)
        close(file);
    return read && magic[0] == 'M' && magic[1] == 'Z';
}

// Each of the game's assemblies is an assembly of the folder; a misspelt name is refused with the
// folder's assemblies.
void CheckGameAssemblies(std::vector<std::string> const& names, std::string const& folder, std::string const& in)
{
    for (size_t i = 0; i < names.size(); i++)
    {
        if (IsAssemblyFile(AppendPathName(folder, names[i])))
            continue;
        std::set<std::string> found;
        if (DIR* listing = opendir(folder.c_str()))
        {
            while (dirent* entry = readdir(listing))
            {
                std::string const name = entry->d_name;
                if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0 && IsAssemblyFile(AppendPathName(folder, name)))
                    found.insert(name);
            }
            closedir(listing);
        }
        std::string list;
        for (std::string const& name : found)
            list += (list.empty() ? "" : ", ") + name;
        throw Error(in + "bundle.scripts.assemblies[" + std::to_string(i) + "]: '" + names[i] + "' is not an assembly in '" +
                    folder + "' (" + (list.empty() ? "it has none" : "it has " + list) + ")");
    }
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

// The kinds of file a build writes into the data folder: the data files and the assemblies with their
// debug files and ahead-of-time images.
bool IsBuiltFileName(std::string const& name)
{
    auto endsWith = [&name](char const* suffix) {
        size_t const length = std::strlen(suffix);
        return name.size() > length && name.compare(name.size() - length, length, suffix) == 0;
    };
    bool const level = name.size() > 5 && name.compare(0, 5, "level") == 0 &&
                       name.find_first_not_of("0123456789", 5) == std::string::npos;
    return name == "mainData" || name == kBuiltinFileName || level || endsWith(".dll") || endsWith(".exe") ||
           endsWith(".mdb") || endsWith(kImageSuffix);
}

// The plain files of "files": [PATH, ...] (relative to the description's folder), each copied into the
// data folder under its own last name, read as every other input is; a name of a kind kdata writes
// itself, or one taken twice, is refused.
std::vector<std::pair<std::string, std::vector<UInt8>>> PlainFiles(Json const& description, std::string const& baseFolder,
                                                                   std::string const& in)
{
    std::vector<std::pair<std::string, std::vector<UInt8>>> files;
    if (!description.contains("files"))
        return files;
    Json const& paths = description["files"];
    if (!paths.is_array())
        throw Error(in + "bundle.files: an array of paths of plain files to copy into Data/");
    std::set<std::string> names;
    for (size_t i = 0; i < paths.size(); i++)
    {
        std::string const where = in + "bundle.files[" + std::to_string(i) + "]";
        if (!paths[i].is_string() || paths[i].get<std::string>().empty())
            throw Error(where + ": a path of a file");
        std::string const path = paths[i].get<std::string>()[0] == '/' ? paths[i].get<std::string>()
                                                                         : AppendPathName(baseFolder, paths[i].get<std::string>());
        std::string const name = GetLastPathNameComponent(path);
        if (!IsPlainFileName(name))
            throw Error(where + ": '" + paths[i].get<std::string>() + "' does not end in a file name");
        if (IsBuiltFileName(name))
            throw Error(where + ": '" + name + "' is a name of a kind kdata writes itself (mainData, level files, the built-in "
                                               "resources, .dll, .exe, .mdb, .so)");
        if (!names.insert(name).second)
            throw Error(where + ": '" + name + "' names a file the data folder has already");
        files.push_back(std::make_pair(name, ReadBinaryFile(path, where)));
    }
    return files;
}

// [SECTION] The bundle's data files

typedef std::vector<std::pair<std::string, std::vector<UInt8>>> BundleFileList;

// A bundle description has its known keys and "levels", a non-empty array.
void CheckBundleKeys(Json const& description, std::string const& in)
{
    if (!description.is_object() || !description.contains("levels") || !description["levels"].is_array() ||
        description["levels"].empty())
        throw Error(in + "bundle: needs \"levels\", a non-empty array");
    for (auto const& entry : description.items())
        if (entry.key() != "globals" && entry.key() != "scripts" && entry.key() != "builtinResources" && entry.key() != "levels" &&
            entry.key() != "files")
            throw Error(in + "bundle." + entry.key() + ": not a key of a bundle (globals, scripts, builtinResources, levels, "
                                                       "files)");
}

// The levels' scenes, their names added to levelNames.
std::vector<SceneSource> LevelScenes(Json const& levels, std::string const& baseFolder, std::string const& named,
                                     std::string const& in, Json& levelNames)
{
    std::vector<SceneSource> scenes;
    for (size_t i = 0; i < levels.size(); i++)
    {
        std::string where = "levels[" + std::to_string(i) + "]";
        if (!levels[i].is_object() || !levels[i].contains("name") || !levels[i]["name"].is_string())
            throw Error(in + "bundle." + where + ": needs \"name\"");
        for (auto const& entry : levels[i].items())
            if (entry.key() != "name" && entry.key() != "file" && entry.key() != "objects")
                throw Error(in + "bundle." + where + "." + entry.key() + ": not a key of a level (name, objects or file)");
        levelNames.push_back(levels[i]["name"].get<std::string>());
        scenes.push_back(SceneObjects(levels[i], baseFolder, named, where));
    }
    return scenes;
}

// One script host serves every level: it loads the game's assemblies and those the levels' scripts name.
void StartBundleScriptHost(std::vector<SceneSource> const& scenes, std::vector<std::string> const& assemblies)
{
    Json allObjects = Json::array();
    for (SceneSource const& scene : scenes)
        for (Json const& object : scene.objects)
            allObjects.push_back(object);
    PrepareScriptHost(allObjects, assemblies);
}

// Labels of the engine's built-in resources for messages.
void AddBuiltinEntrySources(Json const& objects, std::vector<EntrySource>& entries)
{
    for (size_t i = 0; i < objects.size(); i++)
        entries.push_back({"the built-in resource " + objects[i]["id"].dump(), 0});
}

// The built-in resource file: the engine's (with the GUI skin where a script host runs to lay it out)
// and the description's own resources (their files relative to that description), which replace
// the engine's of the same file IDs. Their labels go to options.
Json BuiltinResourceEntries(Json const& description, std::string const& baseFolder, std::string const& named,
                            std::string const& in, BuildOptions& options)
{
    Json builtin =
        DefaultResourcesDescription(GetManagerContext().m_Managers[ManagerContext::kMonoManager] != nullptr);
    if (!description.contains("builtinResources"))
    {
        AddBuiltinEntrySources(builtin["objects"], options.entries);
        return builtin;
    }
    Json const& path = description["builtinResources"];
    if (!path.is_string() || path.get<std::string>().empty())
        throw Error(in + "bundle.builtinResources: a path");
    SceneSource resources = SceneObjects(Json{{"file", path}}, baseFolder, named, "builtinResources");
    std::set<SInt32> replaced;
    for (Json const& object : resources.objects)
        for (SInt32 id : EntryFileIDs(object))
            replaced.insert(id);
    Json kept = Json::array();
    for (Json const& object : builtin["objects"])
    {
        std::vector<SInt32> const ids = EntryFileIDs(object);
        if (std::none_of(ids.begin(), ids.end(), [&](SInt32 id) { return replaced.count(id) != 0; }))
            kept.push_back(object);
    }
    builtin["objects"] = kept;
    AddBuiltinEntrySources(builtin["objects"], options.entries);
    AddEntrySources(resources, 0, options.entries);
    for (Json const& object : resources.objects)
        builtin["objects"].push_back(object);
    return builtin;
}

// The options every scene's file is built with: references by path name the bundle's own data files,
// by "builtin:NAME" the built-in resources, and tags the tag manager's.
BuildOptions LevelOptions(size_t sceneCount, Json const& globals, Json const& builtinObjects)
{
    BuildOptions options;
    options.bundleFiles = {"mainData", kBuiltinFileName};
    for (size_t i = 1; i < sceneCount; i++)
        options.bundleFiles.insert("level" + std::to_string(i - 1));
    options.builtinNames = BuiltinMeshNames();
    options.tags = BundleTags(globals);
    AddBuiltinNames(builtinObjects, options.builtinIDs, options.builtinNames);
    return options;
}

// The global managers at file ID slot + 1 with the fields "globals" gives them, the build settings
// listing the levels and the script manager its assemblies; their labels go to options.
Json GlobalManagerObjects(Json const& globals, Json const& levelNames, std::vector<std::string> const& assemblies,
                          Json const& firstScene, std::string const& in, BuildOptions& options)
{
    ManagerContext const& context = GetManagerContext();
    Json objects = Json::array();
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
        objects.push_back(object);
        options.entries.push_back({in + "globals." + className, 0});
    }
    for (auto const& entry : globals.items())
    {
        int classID = Object::StringToClassID(entry.key());
        bool known = false;
        for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; slot++)
            known = known || (classID != -1 && context.m_ManagerClassIDs[slot] == classID);
        if (!known)
            throw Error(in + "bundle.globals." + entry.key() + ": not a global manager class");
    }
    return objects;
}

// The first scene follows the managers in the main data file: its file IDs move past them.
void AppendFirstScene(Json objects, Json& mainObjects)
{
    for (auto& object : objects)
    {
        if (object.is_object() && object.contains("id") && object["id"].is_number_integer())
            object["id"] = object["id"].get<int>() + ManagerContext::kGlobalManagerCount;
        if (object.is_object() && object.contains("fields"))
            ShiftFileIDs(object["fields"], ManagerContext::kGlobalManagerCount);
        // A material description's shader and textures are references too.
        if (object.is_object() && object.contains("material"))
            ShiftFileIDs(object["material"], ManagerContext::kGlobalManagerCount);
        // A font file entry's atlas ID moves with it (its default, the font's id + 1, does by itself).
        if (object.is_object() && object.contains("fontFile") && object.contains("texture") &&
            object["texture"].is_number_integer())
            object["texture"] = object["texture"].get<int>() + ManagerContext::kGlobalManagerCount;
        mainObjects.push_back(object);
    }
}

// "mainData" (the managers and the first scene) and a "levelN" file for each further scene.
BundleFileList SceneFiles(std::vector<SceneSource> const& scenes, Json mainObjects, BuildOptions mainOptions,
                          BuildOptions const& levelOptions)
{
    BundleFileList files;
    AppendFirstScene(scenes[0].objects, mainObjects);
    AddEntrySources(scenes[0], ManagerContext::kGlobalManagerCount, mainOptions.entries);
    files.push_back(std::make_pair("mainData", BuildDataFile(Json::object({{"objects", mainObjects}}), mainOptions)));
    for (size_t i = 1; i < scenes.size(); i++)
    {
        BuildOptions options = levelOptions;
        AddEntrySources(scenes[i], 0, options.entries);
        files.push_back(std::make_pair("level" + std::to_string(i - 1),
                                       BuildDataFile(Json::object({{"objects", scenes[i].objects}}), options)));
    }
    return files;
}

// [SECTION] The data folder

// The assemblies the data folder receives: the game's, after the engine's where their folder is given.
std::vector<std::string> BundledAssemblies(Json const& description, std::string const& assemblyFolder, std::string const& in)
{
    std::vector<std::string> assemblies = GameAssemblies(description, in);
    if (!assemblies.empty() && assemblyFolder.empty())
        throw Error(in + "bundle.scripts.assemblies: the assemblies' folder is needed (--assemblies FOLDER)");
    if (!assemblyFolder.empty())
        assemblies.insert(assemblies.begin(), std::begin(kEngineAssemblies), std::end(kEngineAssemblies));
    return assemblies;
}

// No assembly may stand in for a data file or another assembly: the names the files take, the
// assemblies' and their debug files' too.
std::set<std::string> CheckAssemblyNames(BundleFileList const& files, std::vector<std::string> const& assemblies,
                                         std::string const& in)
{
    std::set<std::string> names;
    for (auto const& file : files)
        names.insert(file.first);
    for (std::string const& name : assemblies)
    {
        if (!names.insert(name).second || !names.insert(name + ".mdb").second)
            throw Error(in + "bundle.scripts.assemblies: '" + name + "' names a file the data folder has already");
    }
    return names;
}

// Each assembly with its debug file, read before anything is written; the names of the files to link
// in: the ahead-of-time images, and the base library with its image when the build compiled it.
std::vector<std::string> AddAssemblyFiles(std::vector<std::string> const& assemblies, std::string const& folder,
                                          std::set<std::string> const& names, BundleFileList& files)
{
    std::vector<std::string> linked;
    for (std::string const& name : assemblies)
    {
        std::string path = AppendPathName(folder, name);
        files.push_back(std::make_pair(name, ReadBinaryFile(path)));
        // The debug file gives scripts' stack frames their file and line.
        if (CheckOutsideFile(path + ".mdb", kMaxInputFileBytes) != kOutsideFileMissing)
            files.push_back(std::make_pair(name + ".mdb", ReadBinaryFile(path + ".mdb")));
        // The ahead-of-time image, when the build made one.
        if (CheckOutsideFile(path + kImageSuffix, kMaxInputFileBytes) != kOutsideFileMissing)
            linked.push_back(name + kImageSuffix);
    }
    if (!assemblies.empty() &&
        CheckOutsideFile(AppendPathName(folder, std::string(kBaseLibrary) + kImageSuffix), kMaxInputFileBytes) != kOutsideFileMissing &&
        names.count(kBaseLibrary) == 0)
    {
        linked.push_back(kBaseLibrary);
        linked.push_back(std::string(kBaseLibrary) + kImageSuffix);
    }
    return linked;
}

// Each image's record of its size, digest and checksum and its assembly's checksum, which the player
// checks before it maps the image; an image that differs from the build's record beside it (damaged or
// cut since) is not bundled.
void AddImageRecords(std::vector<std::string> const& linked, std::string const& folder, std::string const& in,
                     BundleFileList& files)
{
    for (std::string const& name : linked)
        if (name != kBaseLibrary)
        {
            std::string const path = AppendPathName(folder, name);
            std::vector<UInt8> const image = ReadBinaryFile(path);
            std::vector<UInt8> const assembly =
                ReadBinaryFile(AppendPathName(folder, name.substr(0, name.size() - std::strlen(kImageSuffix))));
            std::string const record = AheadOfTimeImageRecord(std::string(image.begin(), image.end()),
                                                              std::string(assembly.begin(), assembly.end()));
            std::string built;
            OutsideFileStatus const read = ReadOutsideFile(&built, path + kAheadOfTimeDigestSuffix, kRecordFileLimit);
            if (read != kOutsideFileMissing && (read != kOutsideFileRead || !RecordsAgreeOnWholeImage(record, built)))
                throw Error(in + "bundle.scripts.assemblies: the ahead-of-time image " + path + " differs from its record " +
                            name + kAheadOfTimeDigestSuffix + " beside it (damaged or cut since it was built): build it again");
            files.push_back(std::make_pair(name + kAheadOfTimeDigestSuffix, std::vector<UInt8>(record.begin(), record.end())));
        }
}

// The plain files the description lists, beside the data files.
void AddPlainFiles(Json const& description, std::string const& baseFolder, std::string const& in,
                   std::set<std::string>& names, BundleFileList& files)
{
    for (auto& plain : PlainFiles(description, baseFolder, in))
    {
        if (!names.insert(plain.first).second)
            throw Error(in + "bundle.files: '" + plain.first + "' names a file the data folder has already");
        files.push_back(std::move(plain));
    }
}

// The names the build writes into the data folder, each once.
std::set<std::string> BuiltFileNames(BundleFileList const& files, std::vector<std::string> const& linked,
                                     std::string const& in)
{
    std::set<std::string> kept;
    for (auto const& file : files)
        if (!kept.insert(file.first).second)
            throw Error(in + "bundle.scripts.assemblies: '" + file.first + "' names a file the data folder has already");
    for (std::string const& name : linked)
        if (!kept.insert(name).second)
            throw Error(in + "bundle.scripts.assemblies: '" + name + "' names a file the data folder has already");
    return kept;
}

// The files go into a new data folder beside the old one, which takes the old one's place only when
// every file is written and synced; the old one's entries that are not the build's stay (files of
// the build's kinds that this build does not write are an earlier build's and go).
void WriteDataFolder(std::string const& bundleFolder, BundleFileList const& files, std::vector<std::string> const& linked,
                     std::set<std::string> const& kept, std::string const& assemblyFolder)
{
    StagedDataFolder data(bundleFolder);
    for (auto const& file : files)
        data.WriteFile(file.first, file.second);
    // The images as second names of the assemblies' folder's files where the file system allows it (images
    // are large and every bundle of a build holds the same ones), else copies.
    for (std::string const& name : linked)
        data.LinkOrCopyFile(AppendPathName(assemblyFolder, name), name);
    data.Commit([&](std::string const& name, mode_t type) {
        // A name the build writes replaces a file or a link of that name, never a folder, a device or a pipe.
        if (kept.count(name) != 0 && !S_ISREG(type) && !S_ISLNK(type))
            throw Error("can't replace '" + AppendPathName(data.GetDataPath(), name) + "': not a regular file");
        return kept.count(name) != 0 || (S_ISREG(type) && IsBuiltFileName(name));
    });
}
} // namespace

// [SECTION] The build

void ResolveSourcePaths(Json& objects, std::string const& folder)
{
    auto resolve = [&folder](Json& path) {
        if (!path.is_string() || path.get<std::string>().empty() || path.get<std::string>()[0] == '/' || folder.empty())
            return;
        path = AppendPathName(folder, path.get<std::string>());
    };
    for (Json& object : objects)
    {
        if (!object.is_object())
            continue;
        if (object.contains("shaderFile"))
            resolve(object["shaderFile"]);
        if (object.contains("textureFile"))
            resolve(object["textureFile"]);
        if (object.contains("meshFile"))
            resolve(object["meshFile"]);
        if (object.contains("audioFile"))
            resolve(object["audioFile"]);
        if (object.contains("fontFile"))
            resolve(object["fontFile"]);
        if (object.contains("image") && object["image"].is_object() && object["image"].contains("file"))
            resolve(object["image"]["file"]);
    }
}

bool IsPlainFileName(std::string const& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

BundleFileList BuildBundleFiles(Json const& description, std::string const& baseFolder, std::string const& descriptionFile)
{
    EnsureEngineClasses();
    // Every file name an object gives is made relative to the working folder first.
    InstallShaderBuild(std::string());
    std::string const in = descriptionFile.empty() ? std::string() : descriptionFile + ": ";
    std::string const named = descriptionFile.empty() ? std::string("bundle") : descriptionFile;
    CheckBundleKeys(description, in);
    Json globals = description.value("globals", Json::object());
    if (!globals.is_object())
        throw Error(in + "bundle.globals: an object of class names and fields");
    std::vector<std::string> assemblies = GameAssemblies(description, in);
    if (description.contains("scripts") && GetManagerContext().m_ManagerClassIDs[ManagerContext::kMonoManager] == -1)
        throw Error(in + "bundle.scripts: this program does not link the script host's classes");
    Json levelNames = Json::array();
    std::vector<SceneSource> const scenes = LevelScenes(description["levels"], baseFolder, named, in, levelNames);
    // The script host first: behaviours' layouts and the GUI skin's need it
    StartBundleScriptHost(scenes, assemblies);
    // The built-in resources before the levels, whose references into them are checked against them
    BuildOptions builtinOptions;
    Json builtin = BuiltinResourceEntries(description, baseFolder, named, in, builtinOptions);
    BuildOptions const levelOptions = LevelOptions(scenes.size(), globals, builtin["objects"]);
    builtinOptions.bundleFiles = levelOptions.bundleFiles;
    // The main data file holds the global managers, then the first scene
    BuildOptions mainOptions = levelOptions;
    Json const mainObjects = GlobalManagerObjects(globals, levelNames, assemblies, scenes[0].objects, in, mainOptions);
    BundleFileList files = SceneFiles(scenes, mainObjects, mainOptions, levelOptions);
    // The built-in resource file is checked against the objects it holds
    builtinOptions.builtinIDs = levelOptions.builtinIDs;
    builtinOptions.builtinNames = levelOptions.builtinNames;
    builtinOptions.builtinResourceFile = true;
    files.push_back(std::make_pair(kBuiltinFileName, BuildDataFile(builtin, builtinOptions)));
    return files;
}

void BuildBundle(std::string const& descriptionPath, std::string const& bundleFolder, std::string const& assemblyFolder)
{
    Json description = ReadJsonFile(descriptionPath);
    std::string const in = descriptionPath + ": ";
    std::string const baseFolder = DeleteLastPathNameComponent(descriptionPath);
    // A misspelt assembly is refused before anything is built
    if (!assemblyFolder.empty())
    {
        SetScriptAssemblyFolder(assemblyFolder);
        CheckGameAssemblies(GameAssemblies(description, in), assemblyFolder, in);
    }
    BundleFileList files = BuildBundleFiles(description, baseFolder, descriptionPath);
    std::vector<std::string> const assemblies = BundledAssemblies(description, assemblyFolder, in);
    std::set<std::string> names = CheckAssemblyNames(files, assemblies, in);
    // Every file is read before anything is written.
    std::vector<std::string> const linked = AddAssemblyFiles(assemblies, assemblyFolder, names, files);
    AddImageRecords(linked, assemblyFolder, in, files);
    AddPlainFiles(description, baseFolder, in, names, files);
    std::set<std::string> const kept = BuiltFileNames(files, linked, in);
    WriteDataFolder(bundleFolder, files, linked, kept, assemblyFolder);
}
} // namespace kdata
