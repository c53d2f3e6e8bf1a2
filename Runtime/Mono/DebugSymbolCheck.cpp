// The symbol file's layout: a 64-bit magic, the format version (50.0), the module identifier of the
// assembly it describes, then an offset table of 32-bit fields (the places and sizes of the data
// section and of the compile-unit, source, method and anonymous-scope tables, and the line-number
// programs' parameters). A method entry is (token, record offset, line-number program offset); a
// record and a program are sequences of LEB128 numbers and opcodes in the manner of DWARF's line
// tables; a source entry is (index, offset of its data), the data starting with its name's length
// (LEB128) and bytes.

#include "Runtime/Mono/DebugSymbolCheck.h"

#include <cstdint>
#include <cstring>

namespace
{
uint64_t const kMagic = 0x45e82623fd7fa614ULL;
uint32_t const kMajorVersion = 50;
size_t const kOffsetTableStart = 32;
// The offset table's fields, in the order the file stores them.
enum OffsetField
{
    kTotalFileSize, kDataSectionOffset, kDataSectionSize, kCompileUnitCount, kCompileUnitTableOffset,
    kCompileUnitTableSize, kSourceCount, kSourceTableOffset, kSourceTableSize, kMethodCount, kMethodTableOffset,
    kMethodTableSize, kTypeCount, kAnonymousScopeCount, kAnonymousScopeTableOffset, kAnonymousScopeTableSize,
    kLineBase, kLineRange, kOpcodeBase, kIsAspxSource, kOffsetFieldCount
};
size_t const kHeaderSize = kOffsetTableStart + 4 * kOffsetFieldCount;
size_t const kMethodEntrySize = 12;
size_t const kSourceEntrySize = 8;
size_t const kCompileUnitEntrySize = 8;
// The line-number program's opcodes the runtime knows.
enum Opcode
{
    kExtended = 0, kCopy = 1, kAdvancePc = 2, kAdvanceLine = 3, kSetFile = 4, kConstAddPc = 8
};
uint8_t const kEndSequence = 1;

uint32_t Read32(unsigned char const* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Reads the file's bounded pieces; every read fails past the end.
class Reader
{
public:
    Reader(unsigned char const* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}
    bool Seek(uint64_t at)
    {
        m_At = at;
        return at < m_Size;
    }
    bool Byte(uint8_t* value)
    {
        if (m_At >= m_Size)
            return false;
        *value = m_Bytes[m_At++];
        return true;
    }
    bool Skip(uint64_t count)
    {
        if (count > m_Size - m_At)
            return false;
        m_At += count;
        return true;
    }
    // An unsigned LEB128 number of at most 32 bits.
    bool Leb128(uint32_t* value)
    {
        *value = 0;
        for (int shift = 0; shift < 35; shift += 7)
        {
            uint8_t byte = 0;
            if (!Byte(&byte))
                return false;
            *value |= uint32_t(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0)
                return true;
        }
        return false;
    }

private:
    unsigned char const* m_Bytes;
    size_t m_Size;
    uint64_t m_At = 0;
};

// A table of count entries of entrySize bytes lies inside the file and inside its recorded size.
bool TableFits(uint32_t offset, uint32_t tableSize, uint32_t count, size_t entrySize, size_t fileSize)
{
    return uint64_t(offset) + tableSize <= fileSize && uint64_t(count) * entrySize <= tableSize;
}

// Runs a method's line-number program as the runtime does, to its end-of-sequence.
bool CheckLineProgram(Reader& reader, uint32_t opcodeBase, uint32_t sourceCount, std::string* problem)
{
    for (;;)
    {
        uint8_t opcode = 0;
        uint32_t number = 0;
        if (!reader.Byte(&opcode))
            return *problem = "a line-number program runs past the end", false;
        if (opcode == kExtended)
        {
            uint8_t size = 0, extended = 0;
            if (!reader.Byte(&size) || size == 0 || !reader.Byte(&extended) || !reader.Skip(size - 1u))
                return *problem = "a line-number program's extended opcode runs past the end", false;
            if (extended == kEndSequence)
                return true;
        }
        else if (opcode >= opcodeBase || opcode == kCopy || opcode == kConstAddPc)
            continue;
        else if (opcode == kAdvancePc || opcode == kAdvanceLine)
        {
            if (!reader.Leb128(&number))
                return *problem = "a line-number program's operand runs past the end", false;
        }
        else if (opcode == kSetFile)
        {
            if (!reader.Leb128(&number) || number == 0 || number > sourceCount)
                return *problem = "a line-number program names a source file that is not listed", false;
        }
        else
            return *problem = "a line-number program holds the unknown opcode " + std::to_string(opcode), false;
    }
}
} // namespace

bool CheckDebugSymbols(unsigned char const* bytes, size_t size, std::string* problem)
{
    // 1. The header and its version.
    if (size < kHeaderSize)
        return *problem = "shorter than its header", false;
    uint64_t magic = 0;
    for (int i = 7; i >= 0; i--)
        magic = magic << 8 | bytes[i];
    if (magic != kMagic)
        return *problem = "not a symbol file", false;
    if (Read32(bytes + 8) != kMajorVersion)
        return *problem = "a symbol file of another version", false;
    uint32_t table[kOffsetFieldCount];
    for (int i = 0; i < kOffsetFieldCount; i++)
        table[i] = Read32(bytes + kOffsetTableStart + 4 * i);

    // 2. The sections and tables lie inside the file.
    if (table[kTotalFileSize] > size)
        return *problem = "cut short (" + std::to_string(size) + " of " + std::to_string(table[kTotalFileSize]) + " bytes)", false;
    if (!TableFits(table[kDataSectionOffset], table[kDataSectionSize], 0, 0, size) ||
        !TableFits(table[kCompileUnitTableOffset], table[kCompileUnitTableSize], table[kCompileUnitCount],
                   kCompileUnitEntrySize, size) ||
        !TableFits(table[kSourceTableOffset], table[kSourceTableSize], table[kSourceCount], kSourceEntrySize, size) ||
        !TableFits(table[kMethodTableOffset], table[kMethodTableSize], table[kMethodCount], kMethodEntrySize, size) ||
        !TableFits(table[kAnonymousScopeTableOffset], table[kAnonymousScopeTableSize], 0, 0, size))
        return *problem = "a table lies outside the file", false;
    if (table[kLineRange] == 0 || table[kOpcodeBase] == 0 || table[kOpcodeBase] > 255)
        return *problem = "its line-number parameters are out of range", false;
    // A program starts in source 1.
    if (table[kMethodCount] > 0 && table[kSourceCount] == 0)
        return *problem = "it lists methods but no source", false;

    // 3. Every source's name lies inside the file.
    Reader reader(bytes, size);
    for (uint32_t i = 0; i < table[kSourceCount]; i++)
    {
        uint32_t length = 0;
        unsigned char const* entry = bytes + table[kSourceTableOffset] + i * kSourceEntrySize;
        if (!reader.Seek(Read32(entry + 4)) || !reader.Leb128(&length) || !reader.Skip(length))
            return *problem = "source " + std::to_string(i + 1) + "'s name lies outside the file", false;
    }

    // 4. The methods in token order, each record and line-number program inside the file.
    uint32_t previous = 0;
    for (uint32_t i = 0; i < table[kMethodCount]; i++)
    {
        unsigned char const* entry = bytes + table[kMethodTableOffset] + i * kMethodEntrySize;
        uint32_t const token = Read32(entry);
        if (i > 0 && token <= previous)
            return *problem = "the method table is out of token order", false;
        previous = token;
        if (!reader.Seek(Read32(entry + 4)))
            return *problem = "method " + std::to_string(i + 1) + "'s record lies outside the file", false;
        std::string program = "its line numbers lie outside the file";
        if (!reader.Seek(Read32(entry + 8)) || !CheckLineProgram(reader, table[kOpcodeBase], table[kSourceCount], &program))
            return *problem = "method " + std::to_string(i + 1) + ": " + program, false;
    }
    return true;
}

std::string EmptyDebugSymbols(unsigned char const* moduleIdentifier)
{
    std::string file(kHeaderSize, '\0');
    for (int i = 0; i < 8; i++)
        file[i] = static_cast<char>(kMagic >> (8 * i));
    file[8] = static_cast<char>(kMajorVersion);
    std::memcpy(&file[16], moduleIdentifier, 16);
    auto write32 = [&file](int field, uint32_t value) {
        for (int i = 0; i < 4; i++)
            file[kOffsetTableStart + 4 * field + i] = static_cast<char>(value >> (8 * i));
    };
    // Empty tables at the header's end; the usual line-number parameters.
    write32(kTotalFileSize, kHeaderSize);
    for (int field : {kDataSectionOffset, kCompileUnitTableOffset, kSourceTableOffset, kMethodTableOffset,
                      kAnonymousScopeTableOffset})
        write32(field, kHeaderSize);
    write32(kLineBase, static_cast<uint32_t>(-1));
    write32(kLineRange, 8);
    write32(kOpcodeBase, 9);
    return file;
}
