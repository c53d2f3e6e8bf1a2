// kdata's data files from descriptions: the layouts of classes and script classes, the script host
// started for them, and the build of one data file: its header, its entries one at a time (each
// checked where it stands), then the checks that need every entry, and the file as stored.
//
// Sections (each marked "[SECTION] name" below):
//   Layouts and description helpers
//   Class layouts and the installed functions
//   The data file's build
//   The header
//   References
//   Entries
//   Checks across entries
//   The file and the warnings

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/Word.h"
#include "tools/kdata/DataFileWriter.h"
#include "tools/kdata/EntryChecks.h"
#include "tools/kdata/Kdata.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <type_traits>

namespace kdata
{
// [SECTION] Layouts and description helpers

namespace
{
ObjectPreparer s_Preparer = nullptr;
EntrySplitter s_Splitter = nullptr;
ScriptLayoutFunction* gScriptLayout = nullptr;
ScriptHostStarter* gScriptHostStarter = nullptr;
std::string gScriptAssemblyFolder;
ScriptClassChecker* gScriptClassChecker = nullptr;
std::vector<std::string> gWarnings;

struct Layout
{
    TypeTree tree;
    Json defaults;
};

// An integer key takes whole numbers within its type's range only: the conversion would be undefined
// for others, and a cut value would name another object.
template<class T>
T Get(Json const& json, char const* key, T fallback, std::string const& where)
{
    if (!json.contains(key))
        return fallback;
    Json const& value = json[key];
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
    {
        bool const whole = value.is_number_integer() ||
                           (value.is_number_float() && std::trunc(value.get<double>()) == value.get<double>());
        if (!whole)
            throw Error(where + "." + key + ": " + value.dump() + " is not a whole number");
        double const number = value.is_number_unsigned()  ? double(value.get<unsigned long long>())
                              : value.is_number_integer() ? double(value.get<long long>())
                                                          : value.get<double>();
        if (number < double(std::numeric_limits<T>::min()) || number > double(std::numeric_limits<T>::max()))
            throw Error(where + "." + key + ": " + value.dump() + " is out of range");
    }
    try
    {
        return value.get<T>();
    }
    catch (nlohmann::json::exception const&)
    {
        throw Error(where + "." + key + ": " + value.dump() + " has the wrong type");
    }
}

// The tree as a file of the version stores it: version 3 keeps no index and no meta flags, so its
// data has no padding either.
void StripToStoredForm(TypeTree& tree, int version)
{
    if (version != 3)
        return;
    tree.m_Index = -1;
    tree.m_MetaFlags = 0;
    for (TypeTree& child : tree.m_Children)
        StripToStoredForm(child, version);
}

// The type tree and the default field values of a fresh object of the class.
std::unique_ptr<Layout> ClassLayout(int classID, int version, std::string const& where)
{
    Object* object = Object::Produce(classID, 0, kObjectCreationDefault);
    if (object == nullptr)
        throw Error(where + ": class " + std::to_string(classID) +
                    " can't be produced here; give the stored tree of its type in \"types\"");
    std::unique_ptr<Layout> layout(new Layout);
    object->Reset();
    GenerateTypeTree(*object, &layout->tree, kNoTransferFlags);
    std::vector<UInt8> bytes;
    WriteObjectToVector(*object, &bytes, kReadWriteFromSerializedFile);
    DestroyObject(object);
    layout->defaults = DecodeValue(layout->tree, bytes.data(), bytes.size(), 0, false, nullptr);
    StripToStoredForm(layout->tree, version);
    return layout;
}

char const kDefaultScriptAssembly[] = "Assembly - CSharp.dll";
char const kEngineAssemblyFile[] = "KreloEngine.dll";

std::string ScriptAssemblyName(Json const& script, std::string const& where)
{
    return Get<std::string>(script, "assembly", kDefaultScriptAssembly, where + ".script");
}

// The layout of a behaviour of a script class: its own type tree, its stored fields with the values
// a new managed instance holds (field initialisers and constructor), laid out by the engine's transfer.
std::unique_ptr<Layout> ScriptLayout(Json const& script, int version, std::string const& where)
{
    if (!script.is_object() || !script.contains("class") || !script["class"].is_string())
        throw Error(where + ".script: {\"class\": name, \"assembly\": file name}");
    std::string const className = script["class"].get<std::string>();
    std::string const assembly = ScriptAssemblyName(script, where);
    if (gScriptLayout == nullptr)
        throw Error(where + ".script: this program has no script host to lay out '" + className + "'");
    std::unique_ptr<Layout> layout(new Layout);
    std::vector<UInt8> bytes;
    gScriptLayout(className, assembly, layout->tree, bytes, where + ".script");
    layout->defaults = DecodeValue(layout->tree, bytes.data(), bytes.size(), 0, false, nullptr);
    // The description names the script asset; references start out null
    layout->defaults["m_Script"] = Json::object({{"file", 0}, {"id", 0}});
    StripToStoredForm(layout->tree, version);
    return layout;
}

int ClassIDOf(Json const& object, std::string const& where)
{
    if (object.contains("classID"))
        return Get<int>(object, "classID", 0, where);
    if (!object.contains("class"))
        throw Error(where + ": needs \"class\"");
    Json const& name = object["class"];
    if (name.is_number_integer())
        return name.get<int>();
    if (!name.is_string())
        throw Error(where + ".class: a class name or ID");
    int classID = Object::StringToClassID(name.get<std::string>());
    if (classID < 0)
        throw Error(where + ".class: '" + name.get<std::string>() + "' is not a registered class");
    return classID;
}

template<size_t N>
std::string KeyList(char const* const (&keys)[N])
{
    std::string list;
    for (char const* key : keys)
        list += (list.empty() ? "" : ", ") + std::string(key);
    return list;
}

std::string NameList(std::set<std::string> const& names)
{
    std::string list;
    for (std::string const& name : names)
        list += (list.empty() ? "" : ", ") + name;
    return list;
}

// The assemblies (plain .dll file names but the engine's) that script assets of objects name.
std::vector<std::string> ScriptAssetAssemblies(Json const& objects)
{
    std::vector<std::string> names;
    for (Json const& object : objects.is_array() ? objects : Json::array())
    {
        if (!object.is_object() || object.value("class", Json()) != "MonoScript" || !object.contains("fields") ||
            !object["fields"].is_object() || !object["fields"].contains("m_AssemblyIdentifier") ||
            !object["fields"]["m_AssemblyIdentifier"].is_string())
            continue;
        std::string name = object["fields"]["m_AssemblyIdentifier"].get<std::string>();
        if (IsPlainFileName(name) && name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0 &&
            name != kEngineAssemblyFile && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

// An entry's place in messages: its source's label, else its index and id in the description's file.
std::string EntryLabel(BuildOptions const& options, size_t index, Json const& entry)
{
    if (index < options.entries.size() && !options.entries[index].label.empty())
        return options.entries[index].label;
    std::string label = EntryPlace(options.file, "objects[" + std::to_string(index) + "]");
    if (entry.is_object() && entry.contains("id") && entry["id"].is_number_integer())
        label += " (id " + entry["id"].dump() + ")";
    return label;
}

// A same-file reference {"id": N} (or {"file": 0 or "", "id": N}) to an object, N not 0.
bool IsSameFileID(Json const& reference)
{
    if (!reference.is_object() || !reference.contains("id") || !reference["id"].is_number_integer() || reference["id"] == 0)
        return false;
    return !reference.contains("file") || reference["file"] == 0 || reference["file"] == "";
}

// The engine class a reference's stored type names ("PPtr<Transform>", a script field's "PPtr<$Transform>");
// -1 for a script class or an unknown name.
int ReferencedClassID(std::string const& type)
{
    if (type.size() < 6 || type.compare(0, 5, "PPtr<") != 0 || type.back() != '>')
        return -1;
    std::string name = type.substr(5, type.size() - 6);
    if (!name.empty() && name[0] == '$')
        name.erase(0, 1);
    return Object::StringToClassID(name);
}

// A script asset names a class of its assembly; checked when a script host runs, else a warning.
void CheckScriptAsset(Json const& fields, std::string const& where)
{
    std::string const className = fields.value("m_ClassName", std::string());
    if (className.empty())
        return;
    std::string const assembly = fields.value("m_AssemblyIdentifier", std::string());
    if (gScriptClassChecker == nullptr || !gScriptClassChecker(className, assembly, where + ".fields"))
        Warn(where + ": the class '" + className + "' of '" + assembly +
             "' is not checked: no script host runs (--assemblies FOLDER)");
}

// A behaviour names its script asset: without one the player never runs it.
void CheckBehaviourScript(Json const& fields, std::string const& where)
{
    Json const script = fields.value("m_Script", Json());
    if (script.is_object() && script.value("id", Json(0)) == 0)
        throw Error(where + ".fields.m_Script: a behaviour names its script asset ({\"id\": N} of a MonoScript "
                            "entry); without one it never runs");
}

FileIdentifier ParseExternal(Json const& json, std::string const& where)
{
    FileIdentifier external;
    if (json.is_string())
    {
        external.pathName = json.get<std::string>();
        return external;
    }
    if (!json.is_object() || !json.contains("path"))
        throw Error(where + ": an external is a path or {\"path\": ...}");
    external.pathName = Get<std::string>(json, "path", "", where);
    external.type = Get<SInt32>(json, "type", 0, where);
    external.assetPath = Get<std::string>(json, "assetPath", "", where);
    if (json.contains("guid"))
    {
        std::vector<UInt32> guid = Get<std::vector<UInt32>>(json, "guid", {}, where);
        if (guid.size() != 4)
            throw Error(where + ".guid: four 32-bit words");
        for (int i = 0; i < 4; i++)
            external.guid[i] = guid[i];
    }
    return external;
}
} // namespace

// [SECTION] Class layouts and the installed functions

void ClassTreeAndDefaults(int classID, TypeTree& tree, Json& defaults)
{
    EnsureEngineClasses();
    std::unique_ptr<Layout> layout = ClassLayout(classID, 6, "class " + std::to_string(classID));
    tree = layout->tree;
    defaults = layout->defaults;
}

Json ObjectFields(Object& object)
{
    TypeTree tree;
    GenerateTypeTree(object, &tree, kNoTransferFlags);
    std::vector<UInt8> bytes;
    WriteObjectToVector(object, &bytes, kNoTransferFlags);
    return DecodeValue(tree, bytes.data(), bytes.size(), 0, false, nullptr);
}

void SetObjectPreparer(ObjectPreparer preparer)
{
    s_Preparer = preparer;
}

void SetEntrySplitter(EntrySplitter splitter)
{
    s_Splitter = splitter;
}

void SetScriptLayoutFunction(ScriptLayoutFunction* function)
{
    gScriptLayout = function;
}

void SetScriptHostStarter(ScriptHostStarter* starter)
{
    gScriptHostStarter = starter;
}

void SetScriptAssemblyFolder(std::string const& folder)
{
    gScriptAssemblyFolder = folder;
}

std::vector<std::string> ScriptAssembliesOf(Json const& objects)
{
    std::vector<std::string> names;
    if (!objects.is_array())
        return names;
    for (size_t i = 0; i < objects.size(); i++)
    {
        Json const& object = objects[i];
        if (!object.is_object() || !object.contains("script") || !object["script"].is_object())
            continue;
        std::string const where = "objects[" + std::to_string(i) + "]";
        std::string name = ScriptAssemblyName(object["script"], where);
        // The host opens assemblies by plain file name inside its folder only
        if (!IsPlainFileName(name))
            throw Error(where + ".script.assembly: '" + name + "' is not a plain file name");
        // The host always loads the engine's assembly: its classes need no game assembly
        if (name != kEngineAssemblyFile && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

void PrepareScriptHost(Json const& objects, std::vector<std::string> assemblies)
{
    std::vector<std::string> const named = ScriptAssembliesOf(objects);
    std::vector<std::string> const assets = ScriptAssetAssemblies(objects);
    // Entries laid out by a script class need the host, those of the engine's classes too
    bool const laidOut = objects.is_array() && std::any_of(objects.begin(), objects.end(), [](Json const& object) {
                             return object.is_object() && object.contains("script");
                         });
    if ((!laidOut && assets.empty()) || gScriptAssemblyFolder.empty() || gScriptHostStarter == nullptr)
        return;
    for (std::vector<std::string> const* list : {&named, &assets})
        for (std::string const& name : *list)
        {
            if (std::find(assemblies.begin(), assemblies.end(), name) == assemblies.end())
                assemblies.push_back(name);
        }
    // Behaviours' layouts need the host; script assets are checked when one can start
    gScriptHostStarter(gScriptAssemblyFolder, assemblies, laidOut);
}

// [SECTION] The data file's build

namespace
{
// One data file's build from its description: the header's fields, the entries one at a time, then
// the checks that need every entry (references, component lists, parent links, material properties).
class DataFileBuild
{
public:
    explicit DataFileBuild(BuildOptions const& options);

    void ReadHeader(Json const& description);
    void ChooseBuiltinResources();
    void ReadEntries(Json const& description);
    void CheckAcrossEntries();
    std::vector<UInt8> Write();

private:
    // A same-file reference, checked once every entry is read
    struct SameFileReference
    {
        SInt32 id;
        SInt32 shown; // the ID as the description gives it
        std::string where;
        std::string type; // the stored type ("PPtr<Transform>", a script's "PPtr<$Transform>")
    };
    // A component that names its game object (the entry, its file ID, the game object's)
    struct ComponentOwner
    {
        std::string where;
        SInt32 component;
        SInt32 gameObject;
    };
    // A transform's parent links (same-file IDs; 0: none)
    struct TransformLinks
    {
        std::string where;
        SInt32 father = 0;
        std::vector<SInt32> children;
    };
    // A material's shader and saved properties
    struct MaterialProperties
    {
        std::string where;
        SInt32 shader;
        Json saved;
    };

    void CheckDescriptionKeys(Json const& description) const;
    void ReadFormat(Json const& description);
    void ReadExternals(Json const& description);
    void ReadStoredTypes(Json const& description);
    Json SplitEntries(Json const& description, std::vector<EntrySource>& sources) const;
    void AddEntry(Json const& given, EntrySource const& source);
    Json PreparedEntry(Json const& given, std::string const& where) const;
    DataFileObject EntryHeader(Json const& description, int& classID, std::string const& where);
    Layout const* EntryLayout(Json const& description, int classID, DataFileObject& object, std::string const& where);
    Layout const* ScriptEntryLayout(Json const& description, DataFileObject& object, std::string const& where);
    void EncodeEntryFields(Json const& description, int classID, Layout const& layout, DataFileObject& object,
                           std::string const& where);
    void NoteEntryLinks(int classID, SInt32 fileID, Json const& value, std::string const& where);
    SInt32 ExternalIndex(std::string const& path);
    Json Resolve(Json const& reference, std::string const& type, std::string const& where);
    Json ResolveBuiltinName(std::string const& name, std::string const& where);
    SInt32 ReferenceFileIndex(Json const& file, std::string const& where);
    void NoteReferenceTarget(SInt32 index, SInt32 fileID, std::string const& where);
    void CheckSameFileReferences();
    void CheckListedClasses();
    void CheckComponentOwners();
    void CheckTransformLinks();
    void WarnOfUndeclaredProperties() const;

    BuildOptions const& options;
    std::string const in; // the description's file as messages begin with it
    DataFileContent content;
    std::map<SInt32, std::unique_ptr<Layout>> storedTypes;
    // The built-in resource file's objects by name and file ID; known: given by the options
    std::map<std::string, SInt32> builtinNames;
    std::set<SInt32> builtinIDs;
    bool builtinKnown = false;
    std::vector<SameFileReference> sameFileReferences;
    // The offset of the entry being read (same-file references are moved with it)
    SInt32 entryOffset = 0;
    ReferenceResolver const resolve;
    std::map<int, std::unique_ptr<Layout>> classLayouts;
    // Behaviours with a script: one layout, and one negative type ID, per script class
    std::map<std::string, std::pair<SInt32, std::unique_ptr<Layout>>> scriptLayouts;
    std::map<SInt32, std::string> entryOfID;
    std::map<SInt32, int> classOfID;
    std::set<SInt32> usedTypes;
    std::map<SInt32, Layout const*> typeLayouts;
    // Game objects' component lists, checked against the entries' classes at the end
    std::vector<std::pair<std::string, Json>> componentLists;
    std::map<SInt32, std::set<SInt32>> listedComponents;
    std::vector<ComponentOwner> owners;
    std::map<SInt32, TransformLinks> transformLinks;
    // Shaders' texts and materials' shaders and properties, checked against each other at the end
    std::map<SInt32, std::string> shaderTexts;
    std::vector<MaterialProperties> materials;
};

DataFileBuild::DataFileBuild(BuildOptions const& options)
    : options(options),
      in(options.file.empty() ? std::string() : options.file + ": "),
      resolve([this](Json const& reference, std::string const& type, std::string const& where) {
          return Resolve(reference, type, where);
      })
{
}

// [SECTION] The header

// The version, byte order and trailer, the externals and the stored types.
void DataFileBuild::ReadHeader(Json const& description)
{
    CheckDescriptionKeys(description);
    ReadFormat(description);
    ReadExternals(description);
    ReadStoredTypes(description);
}

void DataFileBuild::CheckDescriptionKeys(Json const& description) const
{
    if (!description.is_object())
        throw Error(in + "a description is a JSON object");
    for (auto const& entry : description.items())
    {
        static char const* const kKeys[] = {"version", "byteOrder", "externals", "types", "objects", "trailer", "header"};
        if (std::find_if(std::begin(kKeys), std::end(kKeys), [&](char const* key) { return entry.key() == key; }) ==
            std::end(kKeys))
            throw Error(in + "description." + entry.key() + ": not a key of a description (" + KeyList(kKeys) + ")");
    }
}

void DataFileBuild::ReadFormat(Json const& description)
{
    content.version = Get<SInt32>(description, "version", SerializedFile::kNewestVersion, in + "description");
    if (content.version == 1 || content.version > SerializedFile::kNewestVersion || content.version < 0)
        throw Error(in + "description.version: " + std::to_string(content.version) + " is not a readable version");
    std::string byteOrder = Get<std::string>(description, "byteOrder", "little", in + "description");
    if (byteOrder != "little" && byteOrder != "big")
        throw Error(in + "description.byteOrder: \"little\" or \"big\"");
    content.bigEndian = byteOrder == "big";
    content.trailer = Get<std::string>(description, "trailer", "", in + "description");
}

void DataFileBuild::ReadExternals(Json const& description)
{
    if (!description.contains("externals"))
        return;
    Json const& externals = description["externals"];
    if (!externals.is_array())
        throw Error(in + "description.externals: an array");
    for (size_t i = 0; i < externals.size(); i++)
        content.externals.push_back(ParseExternal(externals[i], in + "externals[" + std::to_string(i) + "]"));
}

// Types given as stored trees, by type ID (or class).
void DataFileBuild::ReadStoredTypes(Json const& description)
{
    if (!description.contains("types"))
        return;
    Json const& types = description["types"];
    if (!types.is_array())
        throw Error(in + "description.types: an array");
    for (size_t i = 0; i < types.size(); i++)
    {
        std::string where = in + "types[" + std::to_string(i) + "]";
        if (!types[i].is_object() || !types[i].contains("tree"))
            throw Error(where + ": needs \"tree\"");
        SInt32 key = types[i].contains("id") ? Get<SInt32>(types[i], "id", 0, where) : ClassIDOf(types[i], where);
        std::unique_ptr<Layout> layout(new Layout);
        try
        {
            JsonToTypeTree(types[i]["tree"], layout->tree);
        }
        catch (Error const& error)
        {
            throw Error(where + "." + error.what());
        }
        StripToStoredForm(layout->tree, content.version);
        layout->defaults = DefaultValue(layout->tree);
        storedTypes[key] = std::move(layout);
    }
}

// The built-in resource file's objects: those given, else the engine's (others warn).
void DataFileBuild::ChooseBuiltinResources()
{
    builtinNames = options.builtinNames;
    builtinIDs = options.builtinIDs;
    builtinKnown = !builtinIDs.empty();
    if (builtinKnown)
        return;
    std::map<std::string, SInt32> defaults;
    DefaultBuiltinResources(builtinIDs, defaults);
    if (builtinNames.empty())
        builtinNames = defaults;
}

// [SECTION] References

// An external path's index in the table (from 1), added when the table lacks it.
SInt32 DataFileBuild::ExternalIndex(std::string const& path)
{
    for (size_t i = 0; i < content.externals.size(); i++)
    {
        if (stricmp(content.externals[i].pathName.c_str(), path.c_str()) == 0)
            return static_cast<SInt32>(i + 1);
    }
    FileIdentifier added;
    added.pathName = path;
    content.externals.push_back(added);
    return static_cast<SInt32>(content.externals.size());
}

// A reference as stored: external paths are added to the table, same-file IDs checked once every
// entry is read, IDs in the built-in resource file checked against its objects.
Json DataFileBuild::Resolve(Json const& reference, std::string const& type, std::string const& where)
{
    if (reference.is_string() && reference.get<std::string>().compare(0, 8, "builtin:") == 0)
        return ResolveBuiltinName(reference.get<std::string>().substr(8), where);
    if (!reference.is_object() || !reference.contains("id"))
        throw Error(where + ": a reference is {\"file\": ..., \"id\": ...} or \"builtin:NAME\"");
    for (auto const& entry : reference.items())
        if (entry.key() != "file" && entry.key() != "id")
            throw Error(where + "." + entry.key() + ": a reference has only \"file\" and \"id\"");
    Json const& id = reference["id"];
    SInt32 const index = ReferenceFileIndex(reference.contains("file") ? reference["file"] : Json(0), where);
    // An index the file does not list loads as none: the stored format allows it
    bool const listed = index >= 0 && index <= static_cast<SInt32>(content.externals.size());
    if (!listed)
        Warn(where + ".file: " + std::to_string(index) + " is not an external of the file (it has " +
             std::to_string(content.externals.size()) + "): the reference loads as none");
    if (listed && id.is_number_integer() && id.get<long long>() != 0)
    {
        SInt32 const fileID = id.get<SInt32>();
        if (index == 0)
            sameFileReferences.push_back({fileID, fileID - entryOffset, where, type});
        else
            NoteReferenceTarget(index, fileID, where);
    }
    return Json{{"file", index}, {"id", id}};
}

// "builtin:NAME": an object of the built-in resource file by name.
Json DataFileBuild::ResolveBuiltinName(std::string const& name, std::string const& where)
{
    auto found = builtinNames.find(name);
    if (found == builtinNames.end())
    {
        std::string names;
        for (auto const& entry : builtinNames)
            names += (names.empty() ? "" : ", ") + entry.first;
        throw Error(where + ": 'builtin:" + name + "' names no built-in resource (" + names + ")");
    }
    return Json{{"file", ExternalIndex(kBuiltinResourcesPath)}, {"id", found->second}};
}

// A reference's "file": an external index, or a path of the bundle ("" for the same file).
SInt32 DataFileBuild::ReferenceFileIndex(Json const& file, std::string const& where)
{
    if (file.is_number_integer())
        return file.get<SInt32>();
    if (!file.is_string())
        throw Error(where + ": a reference's \"file\" is an external index or a path");
    std::string const path = file.get<std::string>();
    if (!path.empty() && !options.bundleFiles.empty() && options.bundleFiles.count(path) == 0 &&
        stricmp(path.c_str(), kBuiltinResourcesPath) != 0)
        throw Error(where + ".file: the bundle has no file '" + path + "' (" + NameList(options.bundleFiles) +
                    ", or the built-in resources as \"builtin:NAME\"); the reference would load as none");
    return path.empty() ? 0 : ExternalIndex(path);
}

// A reference into the built-in resource file names one of its objects: an error where the file's
// objects are given, else a warning.
void DataFileBuild::NoteReferenceTarget(SInt32 index, SInt32 fileID, std::string const& where)
{
    if (stricmp(content.externals[static_cast<size_t>(index - 1)].pathName.c_str(), kBuiltinResourcesPath) != 0 ||
        builtinIDs.count(fileID) != 0 || BuiltinResourceManager::IsBuiltinScriptFileID(fileID))
        return;
    std::string const message = where + ": the built-in resource file has no object " + std::to_string(fileID);
    if (builtinKnown)
        throw Error(message);
    Warn(message + " among the engine's");
}

// [SECTION] Entries

// The entries one at a time, after the script host has started for the layouts they need.
void DataFileBuild::ReadEntries(Json const& description)
{
    std::vector<EntrySource> sources;
    Json objects = SplitEntries(description, sources);
    PrepareScriptHost(objects, {});
    std::vector<int> idOffsets;
    for (EntrySource const& source : sources)
        idOffsets.push_back(source.idOffset);
    TakeMeshFilterMeshes(objects, idOffsets);
    for (size_t i = 0; i < objects.size(); i++)
        AddEntry(objects[i], sources[i]);
}

// An entry may stand for several objects (a font and its atlas): each keeps the entry's place and offset.
Json DataFileBuild::SplitEntries(Json const& description, std::vector<EntrySource>& sources) const
{
    Json const& givenObjects = description.contains("objects") ? description["objects"] : Json::array();
    if (!givenObjects.is_array())
        throw Error(in + "description.objects: an array");
    Json objects = Json::array();
    for (size_t i = 0; i < givenObjects.size(); i++)
    {
        Json const& given = givenObjects[i];
        EntrySource const source = {EntryLabel(options, i, given), i < options.entries.size() ? options.entries[i].idOffset : 0};
        Json parts = s_Splitter != nullptr && given.is_object() ? s_Splitter(given, source.label) : Json();
        if (!parts.is_array())
            parts = Json::array({given});
        for (Json& part : parts)
        {
            objects.push_back(std::move(part));
            sources.push_back(source);
        }
    }
    return objects;
}

// One entry: its header, its layout, its data (raw bytes or fields laid over the layout's defaults).
void DataFileBuild::AddEntry(Json const& given, EntrySource const& source)
{
    std::string const& where = source.label;
    entryOffset = source.idOffset;
    Json const description = PreparedEntry(given, where);
    int classID = 0;
    DataFileObject object = EntryHeader(description, classID, where);
    Layout const* layout = EntryLayout(description, classID, object, where);
    typeLayouts[object.typeID] = layout;
    usedTypes.insert(object.typeID);
    if (description.contains("bytes"))
    {
        if (description.contains("fields"))
            throw Error(where + ": give \"fields\" or \"bytes\", not both");
        object.data = FromHex(Get<std::string>(description, "bytes", "", where), where + ".bytes");
    }
    else
        EncodeEntryFields(description, classID, *layout, object, where);
    content.objects.push_back(std::move(object));
}

// The entry as the installed preparer makes it (shader, texture, mesh files read), its keys checked.
Json DataFileBuild::PreparedEntry(Json const& given, std::string const& where) const
{
    Json prepared = given;
    if (s_Preparer != nullptr && prepared.is_object())
        s_Preparer(prepared, where);
    if (!prepared.is_object() || !prepared.contains("id"))
        throw Error(where + ": needs \"id\"");
    for (auto const& entry : prepared.items())
    {
        static char const* const kKeys[] = {"id",        "class",  "classID",    "typeID",   "flag", "fields", "bytes",
                                            "script",    "byteStart", "byteSize", "note",   "error"};
        if (std::find_if(std::begin(kKeys), std::end(kKeys), [&](char const* key) { return entry.key() == key; }) ==
            std::end(kKeys))
            throw Error(where + "." + entry.key() + ": not a key of an entry (" + KeyList(kKeys) +
                        ", shaderFile, material, textureFile, image, meshFile, audioFile, fontFile)");
    }
    return prepared;
}

// The entry's file ID (unique, not 0), class, type and flag.
DataFileObject DataFileBuild::EntryHeader(Json const& description, int& classID, std::string const& where)
{
    DataFileObject object;
    object.fileID = Get<SInt32>(description, "id", 0, where);
    // A reference's id 0 means none: no entry can be referred to by it
    if (object.fileID - entryOffset == 0)
        throw Error(where + ".id: 0 is not an id an entry may take (any integer but 0; a reference's {\"id\": 0} "
                            "means none)");
    auto const first = entryOfID.emplace(object.fileID, where);
    if (!first.second)
        throw Error(where + ": id " + std::to_string(object.fileID - entryOffset) + " is used twice (first by " +
                    first.first->second + ")");
    classID = ClassIDOf(description, where);
    if (classID < 0 || classID > 0x7fff)
        throw Error(where + ": class ID " + std::to_string(classID) + " does not fit the object table");
    classOfID[object.fileID] = classID;
    object.classID = static_cast<SInt16>(classID);
    object.typeID = Get<SInt32>(description, "typeID", classID, where);
    object.flag = Get<UInt16>(description, "flag", 0, where);
    return object;
}

// The entry's layout: its script class's, the stored type's of its type ID, else its class's.
Layout const* DataFileBuild::EntryLayout(Json const& description, int classID, DataFileObject& object,
                                         std::string const& where)
{
    auto stored = storedTypes.find(object.typeID);
    if (description.contains("script"))
    {
        if (classID != ClassID(MonoBehaviour))
            throw Error(where + ".script: only a MonoBehaviour has a script");
        return ScriptEntryLayout(description, object, where);
    }
    if (stored != storedTypes.end())
        return stored->second.get();
    auto& cached = classLayouts[classID];
    if (!cached)
        cached = ClassLayout(classID, content.version, where);
    Layout const* layout = cached.get();
    auto known = typeLayouts.find(object.typeID);
    if (known != typeLayouts.end() && known->second != layout)
        throw Error(where + ": type " + std::to_string(object.typeID) + " already describes another class");
    return layout;
}

// A behaviour's layout from its script class, laid out once per class under a negative type ID.
Layout const* DataFileBuild::ScriptEntryLayout(Json const& description, DataFileObject& object, std::string const& where)
{
    std::string const key = description["script"].dump();
    auto& entry = scriptLayouts[key];
    if (!entry.second)
    {
        entry.first = -static_cast<SInt32>(scriptLayouts.size());
        entry.second = ScriptLayout(description["script"], content.version, where);
    }
    object.typeID = Get<SInt32>(description, "typeID", entry.first, where);
    Layout const* layout = entry.second.get();
    auto known = typeLayouts.find(object.typeID);
    if (known != typeLayouts.end() && known->second != layout)
        throw Error(where + ": type " + std::to_string(object.typeID) + " already describes another layout");
    return layout;
}

// The entry's fields over the layout's defaults, checked and encoded; what later checks need is noted.
void DataFileBuild::EncodeEntryFields(Json const& description, int classID, Layout const& layout, DataFileObject& object,
                                      std::string const& where)
{
    std::string const className = Object::ClassIDToString(classID);
    Json value = layout.defaults;
    if (description.contains("fields"))
    {
        Json fields = description["fields"];
        ExpandSymbolicFields(className, fields, where + ".fields");
        OverlayValue(layout.tree, value, fields, where + ".fields");
    }
    CheckEnumeratedFields(className, value, where + ".fields");
    if (!options.allowDamage)
        CheckFieldRanges(className, value, where + ".fields", options.tags);
    EncodeValue(layout.tree, value, content.bigEndian, resolve, object.data, where + ".fields");
    NoteEntryLinks(classID, object.fileID, value, where);
    if (classID == ClassID(MonoScript))
        CheckScriptAsset(value, where);
    if (classID == ClassID(MonoBehaviour) && !options.allowDamage)
        CheckBehaviourScript(value, where);
}

// What the entry's fields say of other entries: components listed, shader texts, materials' shaders,
// components' game objects and transforms' parent links.
void DataFileBuild::NoteEntryLinks(int classID, SInt32 fileID, Json const& value, std::string const& where)
{
    if (classID == ClassID(GameObject) && value.contains("m_Component"))
    {
        componentLists.emplace_back(where + ".fields.m_Component", value["m_Component"]);
        std::set<SInt32>& listed = listedComponents[fileID];
        for (Json const& pair : value["m_Component"])
            if (pair.is_object() && pair.contains("second") && IsSameFileID(pair["second"]))
                listed.insert(pair["second"]["id"].get<SInt32>());
    }
    if (classID == ClassID(Shader) && value.contains("m_Script") && value["m_Script"].is_string())
        shaderTexts[fileID] = value["m_Script"].get<std::string>();
    if (classID == ClassID(Material) && value.contains("m_Shader") && IsSameFileID(value["m_Shader"]) &&
        value.contains("m_SavedProperties"))
        materials.push_back({where, value["m_Shader"]["id"].get<SInt32>(), value["m_SavedProperties"]});
    if (value.is_object() && value.contains("m_GameObject") && IsSameFileID(value["m_GameObject"]))
        owners.push_back({where, fileID, value["m_GameObject"]["id"].get<SInt32>()});
    if (classID == ClassID(Transform))
    {
        TransformLinks& links = transformLinks[fileID];
        links.where = where;
        if (value.contains("m_Father") && IsSameFileID(value["m_Father"]))
            links.father = value["m_Father"]["id"].get<SInt32>();
        for (Json const& child : value.value("m_Children", Json::array()))
            links.children.push_back(IsSameFileID(child) ? child["id"].get<SInt32>() : 0);
    }
}

// [SECTION] Checks across entries

// What one entry says of another holds once every entry is read.
void DataFileBuild::CheckAcrossEntries()
{
    CheckSameFileReferences();
    CheckListedClasses();
    CheckComponentOwners();
    CheckTransformLinks();
    WarnOfUndeclaredProperties();
}

// Same-file references name entries of the file, of the class the field takes.
void DataFileBuild::CheckSameFileReferences()
{
    for (SameFileReference const& reference : sameFileReferences)
    {
        if (entryOfID.count(reference.id) == 0 &&
            !(options.builtinResourceFile && BuiltinResourceManager::IsBuiltinScriptFileID(reference.id)))
            throw Error(reference.where + ": no entry has id " + std::to_string(reference.shown));
        // A reference to an object of another class loads as none
        int const expected = ReferencedClassID(reference.type);
        auto const target = classOfID.find(reference.id);
        if (!options.allowDamage && expected != -1 && target != classOfID.end() &&
            !Object::IsDerivedFromClassID(target->second, expected))
            throw Error(reference.where + ": " + entryOfID[reference.id] + " is a " + Object::ClassIDToString(target->second) +
                        ", and the field takes a " + Object::ClassIDToString(expected) + " (it would load as none)");
    }
}

// Components are listed under their own class.
void DataFileBuild::CheckListedClasses()
{
    for (auto const& list : componentLists)
    {
        for (size_t k = 0; k < list.second.size(); k++)
        {
            Json const& pair = list.second[k];
            if (!pair.is_object() || !pair.contains("first") || !pair.contains("second") || !pair["first"].is_number_integer())
                continue;
            Json const& target = pair["second"];
            if (!target.is_object() || !target.contains("id") || !target["id"].is_number_integer() ||
                (target.contains("file") && target["file"] != 0 && target["file"] != ""))
                continue;
            auto found = classOfID.find(target["id"].get<SInt32>());
            int const listed = pair["first"].get<int>();
            if (found != classOfID.end() && found->second != listed)
                throw Error(list.first + "[" + std::to_string(k) + "]: " + entryOfID[found->first] + " is a " +
                            Object::ClassIDToString(found->second) + " (" + std::to_string(found->second) +
                            "), listed as class " + std::to_string(listed) +
                            (Object::ClassIDToString(listed).empty() ? "" : " (" + Object::ClassIDToString(listed) + ")"));
        }
        if (!options.allowDamage)
            CheckComponentList(list.first, list.second, classOfID, entryOfID);
    }
}

// A component that names a game object of the file is one it lists: the loader drops it otherwise.
void DataFileBuild::CheckComponentOwners()
{
    for (ComponentOwner const& owner : owners)
    {
        auto const listed = listedComponents.find(owner.gameObject);
        if (!options.allowDamage && listed != listedComponents.end() && listed->second.count(owner.component) == 0)
            throw Error(owner.where + ".fields.m_GameObject: " + entryOfID[owner.gameObject] +
                        " does not list this component in its m_Component (the player would drop it)");
    }
}

// A parent link is given on both sides, the child's m_Father and the parent's m_Children: the player
// would otherwise keep a child that its parent does not know.
void DataFileBuild::CheckTransformLinks()
{
    if (options.allowDamage)
        return;
    for (auto const& transform : transformLinks)
    {
        TransformLinks const& links = transform.second;
        auto const father = transformLinks.find(links.father);
        if (father != transformLinks.end() &&
            std::find(father->second.children.begin(), father->second.children.end(), transform.first) ==
                father->second.children.end())
            throw Error(links.where + ".fields.m_Father: " + entryOfID[links.father] +
                        " does not list this transform in its m_Children (a parent link is given on both sides)");
        for (size_t k = 0; k < links.children.size(); k++)
        {
            auto const child = transformLinks.find(links.children[k]);
            if (child == transformLinks.end() || child->second.father == transform.first)
                continue;
            throw Error(links.where + ".fields.m_Children[" + std::to_string(k) + "]: " + entryOfID[child->first] +
                        (child->second.father == 0 ? " names no m_Father"
                                                   : " names another m_Father (" + entryOfID[child->second.father] + ")") +
                        " (a parent link is given on both sides)");
        }
    }
}

// A material's property that its shader does not declare is kept but does nothing: a warning.
void DataFileBuild::WarnOfUndeclaredProperties() const
{
    for (MaterialProperties const& material : materials)
    {
        auto const text = shaderTexts.find(material.shader);
        std::string shaderName;
        std::vector<std::string> declared;
        if (text == shaderTexts.end() || !ShaderPropertyNames(text->second, shaderName, declared))
            continue;
        std::string list;
        for (std::string const& name : declared)
            list += (list.empty() ? "" : ", ") + name;
        for (char const* kind : {"m_Colors", "m_Floats", "m_TexEnvs"})
            for (Json const& pair : material.saved.value(kind, Json::array()))
            {
                Json const& name = pair.is_object() && pair.contains("first") ? pair["first"].value("name", Json()) : Json();
                if (name.is_string() && std::find(declared.begin(), declared.end(), name.get<std::string>()) == declared.end())
                    Warn(material.where + ": the shader \"" + shaderName + "\" has no property '" + name.get<std::string>() +
                         "' (" + (list.empty() ? "it declares none" : "it declares " + list) + ")");
            }
    }
}

// [SECTION] The file and the warnings

// The types and the objects as the file stores them.
std::vector<UInt8> DataFileBuild::Write()
{
    // Stored types that no object uses are written too: a file may describe more than it holds.
    std::set<SInt32> keys = usedTypes;
    for (auto const& stored : storedTypes)
        keys.insert(stored.first);
    for (SInt32 key : keys)
    {
        DataFileType type;
        type.key = key;
        type.tree = typeLayouts.count(key) != 0 ? typeLayouts[key]->tree : storedTypes[key]->tree;
        content.types.push_back(std::move(type));
    }
    // Objects in file ID order, as the object table lists them: one description gives one file.
    std::sort(content.objects.begin(), content.objects.end(),
              [](DataFileObject const& a, DataFileObject const& b) { return a.fileID < b.fileID; });
    return WriteDataFile(content);
}
} // namespace

std::vector<UInt8> BuildDataFile(Json const& description, BuildOptions const& options)
{
    EnsureEngineClasses();
    DataFileBuild build(options);
    // The header first: the entries' layouts follow its version, and its stored types stand for classes
    build.ReadHeader(description);
    // References into the built-in resource file are checked against its objects
    build.ChooseBuiltinResources();
    // Each entry is checked where it stands, against the layout of its class
    build.ReadEntries(description);
    // What entries say of each other holds only once every entry is read
    build.CheckAcrossEntries();
    return build.Write();
}

char const kBuiltinResourcesPath[] = "Library/krelo default resources";

void Warn(std::string const& message)
{
    gWarnings.push_back(message);
}

std::vector<std::string> TakeWarnings()
{
    std::vector<std::string> taken;
    taken.swap(gWarnings);
    return taken;
}

void SetScriptClassChecker(ScriptClassChecker* checker)
{
    gScriptClassChecker = checker;
}
} // namespace kdata
