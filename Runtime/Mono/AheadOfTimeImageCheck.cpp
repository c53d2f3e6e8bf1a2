#include "Runtime/Mono/AheadOfTimeImageCheck.h"

#include "Runtime/Utilities/File.h"

// The digest's own functions, not the library's algorithm look-up (its first look-up loads the
// library's providers: millions of instructions at every start, for a few kilobytes digested).
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <cstdint>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

char const* const kAheadOfTimeDigestSuffix = ".digest";

namespace
{
size_t const kDigestHexLength = 2 * SHA256_DIGEST_LENGTH;
// The headers are read in place: only an image of the host's byte order is parsed.
bool const kLittleEndianHost = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Reads size bytes at offset into out; false when they are not all in the file.
using ReadAt = std::function<bool(uint64_t offset, uint64_t size, std::string* out)>;

std::string HexDigest(std::string const& bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256_CTX context;
    SHA256_Init(&context);
    SHA256_Update(&context, bytes.data(), bytes.size());
    SHA256_Final(digest, &context);
    static char const kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : digest)
    {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0x0f];
    }
    return hex;
}

// Whether a section holds what the loader reads to link the object: symbol hashes, symbols, their names
// and versions, relocations, the dynamic array, constructor and destructor arrays, notes.
bool IsLoaderSection(Elf64_Shdr const& section)
{
    switch (section.sh_type)
    {
    case SHT_HASH:
    case SHT_GNU_HASH:
    case SHT_DYNSYM:
    case SHT_DYNAMIC:
    case SHT_RELA:
    case SHT_REL:
    case SHT_RELR:
    case SHT_GNU_versym:
    case SHT_GNU_verdef:
    case SHT_GNU_verneed:
    case SHT_INIT_ARRAY:
    case SHT_FINI_ARRAY:
    case SHT_PREINIT_ARRAY:
    case SHT_NOTE:
        return true;
    case SHT_STRTAB:
        // The dynamic symbols' names; the symbol table's and the sections' names are not loaded
        return (section.sh_flags & SHF_ALLOC) != 0;
    default:
        return false;
    }
}

// Whether a segment is read by the loader itself: the dynamic array, the interpreter's name, notes.
bool IsLoaderSegment(Elf64_Phdr const& segment)
{
    return segment.p_type == PT_DYNAMIC || segment.p_type == PT_INTERP || segment.p_type == PT_NOTE ||
           segment.p_type == PT_GNU_PROPERTY;
}

// The parts of a 64-bit little-endian ELF shared object that the system's loader reads before any of its
// code runs, one after the other: the ELF header, the program and section header tables, the loader's
// segments, then the loader's sections. False when the bytes are not such an object or a part lies
// outside the file.
bool ReadLoaderParts(ReadAt const& read, std::string* parts)
{
    std::string header, programs, sections;
    if (!kLittleEndianHost || !read(0, sizeof(Elf64_Ehdr), &header))
        return false;
    Elf64_Ehdr elf;
    std::memcpy(&elf, header.data(), sizeof elf);
    if (std::memcmp(elf.e_ident, ELFMAG, SELFMAG) != 0 || elf.e_ident[EI_CLASS] != ELFCLASS64 ||
        elf.e_ident[EI_DATA] != ELFDATA2LSB || elf.e_type != ET_DYN || elf.e_phentsize != sizeof(Elf64_Phdr) ||
        elf.e_phnum == 0 || elf.e_shentsize != sizeof(Elf64_Shdr) || elf.e_shnum == 0)
        return false;
    if (!read(elf.e_phoff, uint64_t(elf.e_phnum) * sizeof(Elf64_Phdr), &programs) ||
        !read(elf.e_shoff, uint64_t(elf.e_shnum) * sizeof(Elf64_Shdr), &sections))
        return false;
    *parts = header + programs + sections;
    std::string part;
    for (size_t i = 0; i < elf.e_phnum; i++)
    {
        Elf64_Phdr segment;
        std::memcpy(&segment, programs.data() + i * sizeof segment, sizeof segment);
        if (!IsLoaderSegment(segment))
            continue;
        if (!read(segment.p_offset, segment.p_filesz, &part))
            return false;
        *parts += part;
    }
    for (size_t i = 0; i < elf.e_shnum; i++)
    {
        Elf64_Shdr section;
        std::memcpy(&section, sections.data() + i * sizeof section, sizeof section);
        if (!IsLoaderSection(section))
            continue;
        if (!read(section.sh_offset, section.sh_size, &part))
            return false;
        *parts += part;
    }
    return true;
}

// A record's fields; loader is empty in a record without the loader's digest.
struct Record
{
    uint64_t size = 0;
    std::string whole, loader;
};

bool IsHexDigest(std::string const& text)
{
    return text.size() == kDigestHexLength && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// "SIZE SHA256\n" or "SIZE SHA256 LOADER\n", nothing else.
bool ParseRecord(std::string const& text, Record* record)
{
    size_t const space = text.find(' ');
    if (space == 0 || space > 20 || text.empty() || text.back() != '\n' ||
        text.find_first_not_of("0123456789") != space)
        return false;
    uint64_t size = 0;
    for (size_t i = 0; i < space; i++)
    {
        uint64_t const digit = uint64_t(text[i] - '0');
        if (size > (UINT64_MAX - digit) / 10)
            return false;
        size = size * 10 + digit;
    }
    std::string const digests = text.substr(space + 1, text.size() - space - 2);
    record->size = size;
    record->whole = digests.substr(0, kDigestHexLength);
    record->loader = digests.size() > kDigestHexLength + 1 ? digests.substr(kDigestHexLength + 1) : std::string();
    bool const separated = digests.size() == kDigestHexLength ||
                           (digests.size() == 2 * kDigestHexLength + 1 && digests[kDigestHexLength] == ' ');
    return separated && IsHexDigest(record->whole) && (record->loader.empty() || IsHexDigest(record->loader));
}

// Reads an open file's bytes at an offset, all of them or none.
bool ReadFileAt(int file, uint64_t fileSize, uint64_t offset, uint64_t size, std::string* out)
{
    if (offset > fileSize || size > fileSize - offset)
        return false;
    out->resize(size);
    for (uint64_t done = 0; done < size;)
    {
        ssize_t const got = pread(file, &(*out)[done], size - done, off_t(offset + done));
        if (got <= 0)
            return false;
        done += uint64_t(got);
    }
    return true;
}
} // namespace

std::string AheadOfTimeImageRecord(std::string const& bytes)
{
    std::string record = std::to_string(bytes.size()) + " " + HexDigest(bytes);
    std::string parts;
    ReadAt const read = [&bytes](uint64_t offset, uint64_t size, std::string* out) {
        if (offset > bytes.size() || size > bytes.size() - offset)
            return false;
        out->assign(bytes, offset, size);
        return true;
    };
    if (ReadLoaderParts(read, &parts))
        record += " " + HexDigest(parts);
    return record + "\n";
}

bool RecordsAgreeOnWholeImage(std::string const& record, std::string const& other)
{
    Record one, two;
    return ParseRecord(record, &one) && ParseRecord(other, &two) && one.size == two.size && one.whole == two.whole;
}

bool CheckAheadOfTimeImage(std::string const& path, std::string* problem)
{
    std::string const recordPath = path + kAheadOfTimeDigestSuffix;
    std::string text;
    Record record;
    if (!ReadStringFromFile(&text, recordPath))
    {
        *problem = "its record " + recordPath + " is missing";
        return false;
    }
    if (!ParseRecord(text, &record))
    {
        *problem = "its record " + recordPath + " is damaged";
        return false;
    }
    int const file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (file < 0 || fstat(file, &info) != 0 || !S_ISREG(info.st_mode))
    {
        if (file >= 0)
            close(file);
        *problem = "unreadable";
        return false;
    }
    uint64_t const size = uint64_t(info.st_size);
    ReadAt const read = [file, size](uint64_t offset, uint64_t length, std::string* out) {
        return ReadFileAt(file, size, offset, length, out);
    };
    // The size first (a cut image), then the loader's parts, or the whole image for a record without them
    std::string bytes;
    bool sound = size == record.size;
    if (sound && !record.loader.empty())
        sound = ReadLoaderParts(read, &bytes) && HexDigest(bytes) == record.loader;
    else if (sound)
        sound = read(0, size, &bytes) && HexDigest(bytes) == record.whole;
    close(file);
    if (!sound)
        *problem = "its size or contents differ from what the build wrote";
    return sound;
}
