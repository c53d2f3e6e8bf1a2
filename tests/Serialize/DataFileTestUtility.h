#pragma once

// Helpers of the data-file tests (header only, shared by the serialize, misc and kdata tests): a
// temporary folder, fixtures built from descriptions with the data tool's library, and a byte-by-byte
// composer of data files that shares no code with the tool's writer or the engine's encoders.

#include "Runtime/Utilities/Types.h"
#include "tools/kdata/Kdata.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

class TempFolder
{
public:
    TempFolder()
    {
        char pattern[] = "/tmp/krelo-data-XXXXXX";
        char* made = mkdtemp(pattern);
        m_Path = made != nullptr ? made : "/tmp";
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;

    std::string const& Path() const { return m_Path; }
    std::string File(std::string const& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

// Builds the description into path and returns the bytes.
inline std::vector<UInt8> BuildFixture(kdata::Json const& description, std::string const& path,
                                       kdata::BuildOptions const& options = kdata::BuildOptions())
{
    std::vector<UInt8> bytes = kdata::BuildDataFile(description, options);
    kdata::WriteBinaryFile(path, bytes);
    return bytes;
}

#ifdef KRELO_FIXTURES
// The object of a dump with the file ID, or an empty object.
inline kdata::Json ObjectWithID(kdata::Json const& dump, int id)
{
    for (kdata::Json const& object : dump.at("objects"))
        if (object.at("id") == id)
            return object;
    return kdata::Json::object();
}

inline std::string FixturePath(std::string const& relative)
{
    return std::string(KRELO_FIXTURES) + "/" + relative;
}

#endif

// Composes a data file byte by byte: object data, then metadata in the chosen byte order.
class HandMadeFile
{
public:
    HandMadeFile(int version, bool bigEndian) : m_Version(version), m_BigEndian(bigEndian) {}

    // Appends object data; returns its offset in the file.
    SInt32 Data(std::vector<UInt8> const& bytes)
    {
        SInt32 offset = static_cast<SInt32>(12 + m_Data.size());
        m_Data.insert(m_Data.end(), bytes.begin(), bytes.end());
        return offset;
    }

    HandMadeFile& Byte(UInt8 value)
    {
        m_Metadata.push_back(value);
        return *this;
    }
    HandMadeFile& Int(SInt32 value) { return Put(static_cast<UInt32>(value), 4); }
    HandMadeFile& Short(SInt16 value) { return Put(static_cast<UInt16>(value), 2); }
    HandMadeFile& Str(char const* text)
    {
        m_Metadata.insert(m_Metadata.end(), text, text + std::strlen(text) + 1);
        return *this;
    }
    // One type-tree node as this file's version encodes it.
    HandMadeFile& Node(char const* type, char const* name, SInt32 size, SInt32 index, SInt32 isArray, SInt32 flags,
                       SInt32 children, SInt32 nodeVersion = 1)
    {
        Str(type).Str(name).Int(size);
        if (m_Version == 2)
            Int(0);
        if (m_Version != 3)
            Int(index);
        Int(isArray).Int(nodeVersion);
        if (m_Version != 3)
            Int(flags);
        return Int(children);
    }
    // A "string" field: the string node, its Array, size and data.
    HandMadeFile& StringField(char const* name, SInt32 firstIndex)
    {
        Node("string", name, -1, firstIndex, 0, 0x8001, 1);
        Node("Array", "Array", -1, firstIndex + 1, 1, 0x4001, 2);
        Node("SInt32", "size", 4, firstIndex + 2, 0, 1, 0);
        return Node("char", "data", 1, firstIndex + 3, 0, 1, 0);
    }
    HandMadeFile& ObjectEntry(SInt32 fileID, SInt32 start, SInt32 size, SInt32 typeID, SInt16 classID, SInt16 flag = 0)
    {
        return Int(fileID).Int(start).Int(size).Int(typeID).Short(classID).Short(flag);
    }

    std::vector<UInt8> Finish() const
    {
        std::vector<UInt8> file;
        SInt32 total = static_cast<SInt32>(12 + m_Data.size() + m_Metadata.size());
        PutBigEndian(file, static_cast<SInt32>(m_Metadata.size()));
        PutBigEndian(file, total);
        PutBigEndian(file, m_Version);
        file.insert(file.end(), m_Data.begin(), m_Data.end());
        file.insert(file.end(), m_Metadata.begin(), m_Metadata.end());
        return file;
    }

    // Little-endian object data helpers.
    static void AppendInt(std::vector<UInt8>& out, SInt32 value, bool bigEndian = false)
    {
        for (int i = 0; i < 4; i++)
            out.push_back(static_cast<UInt8>(static_cast<UInt32>(value) >> (bigEndian ? 24 - 8 * i : 8 * i)));
    }
    // Padded to 4 bytes unless the layout has no padding (version 3 trees carry no meta flags).
    static void AppendString(std::vector<UInt8>& out, char const* text, bool bigEndian = false, bool pad = true)
    {
        size_t length = std::strlen(text);
        AppendInt(out, static_cast<SInt32>(length), bigEndian);
        out.insert(out.end(), text, text + length);
        while (pad && out.size() % 4 != 0)
            out.push_back(0);
    }
    static void SetBigEndian(std::vector<UInt8>& file, size_t at, SInt32 value)
    {
        for (int i = 0; i < 4; i++)
            file[at + i] = static_cast<UInt8>(static_cast<UInt32>(value) >> (24 - 8 * i));
    }

private:
    HandMadeFile& Put(UInt32 value, int width)
    {
        for (int i = 0; i < width; i++)
        {
            int shift = m_BigEndian ? 8 * (width - 1 - i) : 8 * i;
            m_Metadata.push_back(static_cast<UInt8>(value >> shift));
        }
        return *this;
    }
    static void PutBigEndian(std::vector<UInt8>& out, SInt32 value)
    {
        for (int i = 0; i < 4; i++)
            out.push_back(static_cast<UInt8>(static_cast<UInt32>(value) >> (24 - 8 * i)));
    }

    int m_Version;
    bool m_BigEndian;
    std::vector<UInt8> m_Data;
    std::vector<UInt8> m_Metadata;
};
