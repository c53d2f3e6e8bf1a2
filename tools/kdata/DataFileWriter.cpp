/*
 * Lays out a data file in memory: a header, the aligned objects, then the metadata that describes
 * them. Objects go first so that their offsets are known when the metadata is written, and the
 * header is filled in last because it holds the final sizes. Metadata follows the content's byte
 * order, while the header numbers are big-endian in either case. Object bytes are copied as they
 * are, so they must already be in the right order.
 */
#include "tools/kdata/DataFileWriter.h"

#include "Runtime/Utilities/EndianHelper.h"
#include "tools/kdata/TypeTreeCodec.h"

#include <climits>
#include <cstring>

namespace kdata
{
namespace
{
class MetadataWriter
{
public:
    MetadataWriter(std::vector<UInt8>& out, bool swap) : m_Out(out), m_Swap(swap) {}

    template<class T>
    void Write(T value)
    {
        AppendScalarBytes(m_Out, value, m_Swap);
    }

    // Ends the text with a zero byte and stores no length, so a zero inside the text would end it
    // early for a reader.
    void WriteString(std::string const& text)
    {
        m_Out.insert(m_Out.end(), text.begin(), text.end());
        m_Out.push_back(0);
    }

private:
    std::vector<UInt8>& m_Out;
    bool m_Swap;
};

// Overwrites four bytes that must already exist; 300 becomes 00 00 01 2C.
void PutBigEndian(std::vector<UInt8>& out, size_t at, SInt32 value)
{
    UInt32 v = static_cast<UInt32>(value);
    out[at] = static_cast<UInt8>(v >> 24);
    out[at + 1] = static_cast<UInt8>(v >> 16);
    out[at + 2] = static_cast<UInt8>(v >> 8);
    out[at + 3] = static_cast<UInt8>(v);
}
} // namespace

std::vector<UInt8> WriteDataFile(DataFileContent const& content)
{
    std::vector<UInt8> file(SerializedFile::kHeaderSize, 0);
    std::vector<SInt32> starts;
    starts.reserve(content.objects.size());
    for (DataFileObject const& object : content.objects)
    {
        // Padding counts from the start of the file, header included, as do the offsets in starts.
        while (file.size() % kObjectAlignment != 0)
            file.push_back(0);
        // Checked before the cast below, since offsets are stored as signed 32-bit numbers.
        if (file.size() + object.data.size() > static_cast<size_t>(INT_MAX))
            throw Error("the object data exceeds 2 GiB");
        starts.push_back(static_cast<SInt32>(file.size()));
        file.insert(file.end(), object.data.begin(), object.data.end());
    }

    std::vector<UInt8> metadata;
    bool swap = content.bigEndian;
    MetadataWriter writer(metadata, swap);
    writer.Write<UInt8>(content.bigEndian ? 1 : 0);
    writer.Write<SInt32>(static_cast<SInt32>(content.types.size()));
    for (DataFileType const& type : content.types)
    {
        writer.Write<SInt32>(type.key);
        WriteTypeTree(type.tree, metadata, content.version, swap);
    }
    writer.Write<SInt32>(static_cast<SInt32>(content.objects.size()));
    for (size_t i = 0; i < content.objects.size(); i++)
    {
        DataFileObject const& object = content.objects[i];
        writer.Write<SInt32>(object.fileID);
        // starts runs parallel to content.objects, so both loops must keep the same order.
        writer.Write<SInt32>(starts[i]);
        writer.Write<SInt32>(static_cast<SInt32>(object.data.size()));
        writer.Write<SInt32>(object.typeID);
        writer.Write<SInt16>(object.classID);
        writer.Write<UInt16>(object.flag);
    }
    writer.Write<SInt32>(static_cast<SInt32>(content.externals.size()));
    for (FileIdentifier const& external : content.externals)
    {
        // Fields depend on the version: 4 writes only pathName, 5 puts the guid and type before
        // it, and 6 puts assetPath ahead of those.
        if (content.version >= 6)
            writer.WriteString(external.assetPath);
        if (content.version >= 5)
        {
            for (UInt32 word : external.guid)
                writer.Write<UInt32>(word);
            writer.Write<SInt32>(external.type);
        }
        writer.WriteString(external.pathName);
    }
    if (content.version >= 5)
        writer.WriteString(content.trailer);

    if (file.size() + metadata.size() > static_cast<size_t>(INT_MAX))
        throw Error("the data file exceeds 2 GiB");
    file.insert(file.end(), metadata.begin(), metadata.end());
    // Metadata size, whole file size and version; the header's other bytes stay zero.
    PutBigEndian(file, 0, static_cast<SInt32>(metadata.size()));
    PutBigEndian(file, 4, static_cast<SInt32>(file.size()));
    PutBigEndian(file, 8, content.version);
    return file;
}
} // namespace kdata
