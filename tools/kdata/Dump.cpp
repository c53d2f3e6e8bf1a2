/*
 * Turns the bytes of a data file into one JSON object for reading by people and tools. The
 * engine's own reader parses the header and metadata, and the types, objects, external references
 * and trailing string are then copied out of it in turn. Object fields are decoded from the
 * caller's bytes, at the offsets the reader reports and with the type tree the file stores for
 * them. An object that fails to decode keeps its entry with the error and its raw bytes, so the
 * rest of the file is still dumped.
 */
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "tools/kdata/Kdata.h"

namespace kdata
{
namespace
{
// Most significant byte first, whatever the host's own order: 00 00 01 2C gives 300. The caller
// must make sure that at + 3 lies inside bytes.
SInt32 BigEndianAt(std::vector<UInt8> const& bytes, size_t at)
{
    // Each byte is widened to UInt32 before its shift, so a first byte of 0x80 or more is not
    // shifted into the sign bit of an int.
    return static_cast<SInt32>((static_cast<UInt32>(bytes[at]) << 24) | (static_cast<UInt32>(bytes[at + 1]) << 16) |
                               (static_cast<UInt32>(bytes[at + 2]) << 8) | static_cast<UInt32>(bytes[at + 3]));
}

// The result is a string for a class the registry names and the bare number otherwise, so readers
// of the dump must accept both.
Json ClassName(int classID)
{
    std::string const& name = Object::ClassIDToString(classID);
    if (name.empty())
        return classID;
    return name;
}
} // namespace

Json DumpDataFile(std::vector<UInt8> const& bytes, std::string const& name)
{
    // ClassName looks classes up in the registry, so it is filled first; later calls find it done.
    EnsureEngineClasses();
    SerializedFile file;
    // The memory cache only reads.
    if (!file.InitializeMemory(name, const_cast<UInt8*>(bytes.data()), bytes.size(), 0))
        throw Error("'" + name + "' is not a data file the player reads (its header or metadata is rejected)");

    Json dump = Json::object();
    dump["version"] = file.GetVersion();
    dump["byteOrder"] = file.IsSwapped() ? "big" : "little";
    // The three header numbers are taken from the raw bytes as big-endian even when byteOrder says
    // "little", because that order applies to the data after the header. The metadata offset is
    // the reader's result.
    dump["header"] = Json::object({{"metadataSize", BigEndianAt(bytes, 0)},
                                   {"fileSize", BigEndianAt(bytes, 4)},
                                   {"version", BigEndianAt(bytes, 8)},
                                   {"metadataOffset", file.GetMetadataOffset()}});

    Json types = Json::array();
    for (auto const& entry : file.GetTypes())
    {
        Json type = Json::object({{"id", entry.first}});
        // A type without a stored tree is listed with its id alone.
        if (TypeTree const* tree = entry.second.GetOldType())
        {
            type["class"] = tree->m_TypeName;
            type["tree"] = TypeTreeToJson(*tree);
        }
        types.push_back(std::move(type));
    }
    dump["types"] = std::move(types);

    Json objects = Json::array();
    for (auto const& entry : file.GetObjects())
    {
        SerializedFile::ObjectInfo const& info = entry.second;
        Json object = Json::object({{"id", entry.first},
                                    {"class", ClassName(info.classID)},
                                    {"classID", info.classID},
                                    {"typeID", info.typeID},
                                    {"byteStart", info.byteStart},
                                    {"byteSize", info.byteSize}});
        if (info.flag != 0)
            object["flag"] = info.flag;
        TypeTree const* tree = file.GetTypes().at(info.typeID).GetOldType();
        try
        {
            size_t consumed = 0;
            object["fields"] = DecodeValue(*tree, bytes.data() + info.byteStart, static_cast<size_t>(info.byteSize),
                                           info.byteStart, file.IsSwapped(), &consumed);
            // Fields that decode but leave bytes over are kept, with a note telling how far the
            // layout reached.
            if (consumed != static_cast<size_t>(info.byteSize))
                object["note"] = "the stored layout covers " + std::to_string(consumed) + " of the object's " +
                                 std::to_string(info.byteSize) + " bytes";
        }
        catch (Error const& error)
        {
            // The assignment above may already have created the key with a null value when
            // DecodeValue threw, so it is removed before the error is stored.
            object.erase("fields");
            object["error"] = error.what();
            object["bytes"] = ToHex(bytes.data() + info.byteStart, static_cast<size_t>(info.byteSize));
        }
        objects.push_back(std::move(object));
    }
    dump["objects"] = std::move(objects);

    Json externals = Json::array();
    for (FileIdentifier const& external : file.GetExternalRefs())
    {
        externals.push_back(Json::object({{"path", external.pathName},
                                          {"type", external.type},
                                          {"guid", {external.guid[0], external.guid[1], external.guid[2], external.guid[3]}},
                                          {"assetPath", external.assetPath}}));
    }
    dump["externals"] = std::move(externals);
    if (file.GetVersion() >= 5)
        dump["trailer"] = file.GetTrailingString();
    return dump;
}
} // namespace kdata
