#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/Word.h"
#include "tools/kdata/DataFileWriter.h"
#include "tools/kdata/Kdata.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace kdata
{
namespace
{
ObjectPreparer s_Preparer = nullptr;
ScriptLayoutFunction* gScriptLayout = nullptr;
ScriptHostStarter* gScriptHostStarter = nullptr;
std::string gScriptAssemblyFolder;

struct Layout
{
    TypeTree tree;
    Json defaults;
};

template<class T>
T Get(Json const& json, char const* key, T fallback, std::string const& where)
{
    if (!json.contains(key))
        return fallback;
    try
    {
        return json[key].get<T>();
    }
    catch (nlohmann::json::exception const&)
    {
        throw Error(where + "." + key + ": " + json[key].dump() + " has the wrong type");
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
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

void PrepareScriptHost(Json const& objects, std::vector<std::string> assemblies)
{
    std::vector<std::string> const named = ScriptAssembliesOf(objects);
    if (named.empty() || gScriptAssemblyFolder.empty() || gScriptHostStarter == nullptr)
        return;
    for (std::string const& name : named)
    {
        if (std::find(assemblies.begin(), assemblies.end(), name) == assemblies.end())
            assemblies.push_back(name);
    }
    gScriptHostStarter(gScriptAssemblyFolder, assemblies);
}

std::vector<UInt8> BuildDataFile(Json const& description)
{
    EnsureEngineClasses();
    if (!description.is_object())
        throw Error("a description is a JSON object");

    DataFileContent content;
    content.version = Get<SInt32>(description, "version", SerializedFile::kNewestVersion, "description");
    if (content.version == 1 || content.version > SerializedFile::kNewestVersion || content.version < 0)
        throw Error("description.version: " + std::to_string(content.version) + " is not a readable version");
    std::string byteOrder = Get<std::string>(description, "byteOrder", "little", "description");
    if (byteOrder != "little" && byteOrder != "big")
        throw Error("description.byteOrder: \"little\" or \"big\"");
    content.bigEndian = byteOrder == "big";
    content.trailer = Get<std::string>(description, "trailer", "", "description");

    if (description.contains("externals"))
    {
        Json const& externals = description["externals"];
        if (!externals.is_array())
            throw Error("description.externals: an array");
        for (size_t i = 0; i < externals.size(); i++)
            content.externals.push_back(ParseExternal(externals[i], "externals[" + std::to_string(i) + "]"));
    }

    std::map<SInt32, std::unique_ptr<Layout>> storedTypes;
    if (description.contains("types"))
    {
        Json const& types = description["types"];
        if (!types.is_array())
            throw Error("description.types: an array");
        for (size_t i = 0; i < types.size(); i++)
        {
            std::string where = "types[" + std::to_string(i) + "]";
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

    ReferenceResolver resolve = [&content](Json const& file, std::string const& where) -> SInt32 {
        if (file.is_number_integer())
            return file.get<SInt32>();
        if (!file.is_string())
            throw Error(where + ": a reference's \"file\" is an external index or a path");
        std::string path = file.get<std::string>();
        if (path.empty())
            return 0;
        for (size_t i = 0; i < content.externals.size(); i++)
        {
            if (stricmp(content.externals[i].pathName.c_str(), path.c_str()) == 0)
                return static_cast<SInt32>(i + 1);
        }
        FileIdentifier added;
        added.pathName = path;
        content.externals.push_back(added);
        return static_cast<SInt32>(content.externals.size());
    };

    Json const& objects = description.contains("objects") ? description["objects"] : Json::array();
    if (!objects.is_array())
        throw Error("description.objects: an array");
    PrepareScriptHost(objects, {});
    std::map<int, std::unique_ptr<Layout>> classLayouts;
    // Behaviours with a script: one layout, and one negative type ID, per script class
    std::map<std::string, std::pair<SInt32, std::unique_ptr<Layout>>> scriptLayouts;
    std::set<SInt32> fileIDs;
    std::set<SInt32> usedTypes;
    std::map<SInt32, Layout const*> typeLayouts;
    for (size_t i = 0; i < objects.size(); i++)
    {
        std::string where = "objects[" + std::to_string(i) + "]";
        Json prepared = objects[i];
        if (s_Preparer != nullptr && prepared.is_object())
            s_Preparer(prepared, "objects[" + std::to_string(i) + "]");
        Json const& description = prepared;
        if (!description.is_object() || !description.contains("id"))
            throw Error(where + ": needs \"id\"");
        DataFileObject object;
        object.fileID = Get<SInt32>(description, "id", 0, where);
        if (!fileIDs.insert(object.fileID).second)
            throw Error(where + ": file ID " + std::to_string(object.fileID) + " is used twice");
        int classID = ClassIDOf(description, where);
        if (classID < 0 || classID > 0x7fff)
            throw Error(where + ": class ID " + std::to_string(classID) + " does not fit the object table");
        object.classID = static_cast<SInt16>(classID);
        object.typeID = Get<SInt32>(description, "typeID", classID, where);
        object.flag = Get<UInt16>(description, "flag", 0, where);

        Layout const* layout;
        auto stored = storedTypes.find(object.typeID);
        if (description.contains("script"))
        {
            if (classID != ClassID(MonoBehaviour))
                throw Error(where + ".script: only a MonoBehaviour has a script");
            std::string const key = description["script"].dump();
            auto& entry = scriptLayouts[key];
            if (!entry.second)
            {
                entry.first = -static_cast<SInt32>(scriptLayouts.size());
                entry.second = ScriptLayout(description["script"], content.version, where);
            }
            object.typeID = Get<SInt32>(description, "typeID", entry.first, where);
            layout = entry.second.get();
            auto known = typeLayouts.find(object.typeID);
            if (known != typeLayouts.end() && known->second != layout)
                throw Error(where + ": type " + std::to_string(object.typeID) + " already describes another layout");
        }
        else if (stored != storedTypes.end())
            layout = stored->second.get();
        else
        {
            auto& cached = classLayouts[classID];
            if (!cached)
                cached = ClassLayout(classID, content.version, where);
            layout = cached.get();
            auto known = typeLayouts.find(object.typeID);
            if (known != typeLayouts.end() && known->second != layout)
                throw Error(where + ": type " + std::to_string(object.typeID) + " already describes another class");
        }
        typeLayouts[object.typeID] = layout;
        usedTypes.insert(object.typeID);

        if (description.contains("bytes"))
        {
            if (description.contains("fields"))
                throw Error(where + ": give \"fields\" or \"bytes\", not both");
            object.data = FromHex(Get<std::string>(description, "bytes", "", where), where + ".bytes");
        }
        else
        {
            Json value = layout->defaults;
            if (description.contains("fields"))
                OverlayValue(layout->tree, value, description["fields"], where + ".fields");
            EncodeValue(layout->tree, value, content.bigEndian, resolve, object.data, where + ".fields");
        }
        content.objects.push_back(std::move(object));
    }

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
} // namespace kdata
