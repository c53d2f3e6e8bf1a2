#include "Runtime/Mono/AheadOfTimeImageCheck.h"

#include "Runtime/Utilities/File.h"

// The digest's own functions, not the library's algorithm look-up (its first look-up loads the
// library's providers: millions of instructions at every start).
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

char const* const kAheadOfTimeDigestSuffix = ".digest";
char const* const kAheadOfTimeAssemblyDiffers = "its assembly differs from the one it was compiled from";

namespace
{
size_t const kDigestHexLength = 2 * SHA256_DIGEST_LENGTH, kChecksumHexLength = 8;
char const kHex[] = "0123456789abcdef";

std::string HexDigest(unsigned char const* bytes, size_t size)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256_CTX context;
    SHA256_Init(&context);
    SHA256_Update(&context, bytes, size);
    SHA256_Final(digest, &context);
    std::string hex;
    for (unsigned char byte : digest)
    {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0x0f];
    }
    return hex;
}

// CRC-32C (the Castagnoli polynomial, reflected), a byte at a time from a table.
uint32_t Crc32cBytes(uint32_t crc, unsigned char const* bytes, size_t size)
{
    static uint32_t const* const table = [] {
        static uint32_t entries[256];
        for (uint32_t i = 0; i < 256; i++)
        {
            uint32_t entry = i;
            for (int bit = 0; bit < 8; bit++)
                entry = (entry >> 1) ^ (entry & 1 ? 0x82F63B78u : 0u);
            entries[i] = entry;
        }
        return entries;
    }();
    for (size_t i = 0; i < size; i++)
        crc = table[(crc ^ bytes[i]) & 0xff] ^ (crc >> 8);
    return crc;
}

#if defined(__x86_64__)
// The same with the processor's CRC-32C instruction, eight bytes at a time.
__attribute__((target("sse4.2"))) uint32_t Crc32cWords(uint32_t crc, unsigned char const* bytes, size_t size)
{
    uint64_t wide = crc;
    size_t i = 0;
    for (; i + 8 <= size; i += 8)
    {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        wide = _mm_crc32_u64(wide, word);
    }
    return Crc32cBytes(uint32_t(wide), bytes + i, size - i);
}
#endif

std::string HexChecksum(unsigned char const* bytes, size_t size)
{
    uint32_t crc = ~0u;
#if defined(__x86_64__)
    crc = __builtin_cpu_supports("sse4.2") ? Crc32cWords(crc, bytes, size) : Crc32cBytes(crc, bytes, size);
#else
    crc = Crc32cBytes(crc, bytes, size);
#endif
    crc = ~crc;
    std::string hex(kChecksumHexLength, '0');
    for (size_t i = 0; i < kChecksumHexLength; i++)
        hex[i] = kHex[(crc >> (28 - 4 * i)) & 0x0f];
    return hex;
}

// The two layouts written, told apart by their count of fields.
size_t const kBuildRecordFields = 3, kBundleRecordFields = 4;

// A record's fields: the image's size and digest, its checksum (the bundle tool's layout only) and the
// assembly's digest (the build's) or checksum (the bundle tool's).
struct Record
{
    uint64_t size = 0;
    bool withChecksums = false;
    std::string digest, checksum, assembly;
};

bool IsHex(std::string const& text, size_t length)
{
    return text.size() == length && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The build's "SIZE SHA256 ASSEMBLY-SHA256" or the bundle tool's "SIZE SHA256 CRC32C ASSEMBLY-CRC32C",
// one line, nothing else.
bool ParseRecord(std::string const& text, Record* record)
{
    if (text.empty() || text.back() != '\n')
        return false;
    std::vector<std::string> fields;
    for (size_t at = 0; at < text.size() - 1;)
    {
        size_t const end = std::min(text.find(' ', at), text.size() - 1);
        fields.push_back(text.substr(at, end - at));
        at = end + (end < text.size() - 1 ? 1 : 0);
        if (end < text.size() - 1 && at == text.size() - 1)
            return false; // a trailing space
    }
    if ((fields.size() != kBuildRecordFields && fields.size() != kBundleRecordFields) || fields[0].empty() ||
        fields[0].size() > 20 || fields[0].find_first_not_of("0123456789") != std::string::npos)
        return false;
    uint64_t size = 0;
    for (char c : fields[0])
    {
        uint64_t const digit = uint64_t(c - '0');
        if (size > (UINT64_MAX - digit) / 10)
            return false;
        size = size * 10 + digit;
    }
    record->size = size;
    record->withChecksums = fields.size() == kBundleRecordFields;
    record->digest = fields[1];
    record->checksum = record->withChecksums ? fields[2] : std::string();
    record->assembly = fields.back();
    return IsHex(record->digest, kDigestHexLength) && (!record->withChecksums || IsHex(record->checksum, kChecksumHexLength)) &&
           IsHex(record->assembly, record->withChecksums ? kChecksumHexLength : kDigestHexLength);
}

// The digest or the checksum of the bytes, as the record holds them.
std::string RecordedHash(Record const& record, unsigned char const* bytes, size_t size)
{
    return record.withChecksums ? HexChecksum(bytes, size) : HexDigest(bytes, size);
}
} // namespace

std::string AheadOfTimeImageRecord(std::string const& image, std::string const& assembly)
{
    unsigned char const* const data = reinterpret_cast<unsigned char const*>(image.data());
    return std::to_string(image.size()) + " " + HexDigest(data, image.size()) + " " + HexChecksum(data, image.size()) + " " +
           HexChecksum(reinterpret_cast<unsigned char const*>(assembly.data()), assembly.size()) + "\n";
}

bool RecordsAgreeOnWholeImage(std::string const& record, std::string const& other)
{
    Record one, two;
    return ParseRecord(record, &one) && ParseRecord(other, &two) && one.size == two.size && one.digest == two.digest;
}

bool CheckAheadOfTimeImage(std::string const& path, std::string const& assembly, std::string* problem)
{
    std::string const recordPath = path + kAheadOfTimeDigestSuffix;
    std::string text;
    Record record;
    OutsideFileStatus const read = ReadOutsideFile(&text, recordPath, kRecordFileLimit);
    if (read != kOutsideFileRead)
    {
        *problem = "its record " + recordPath + " " + OutsideFileProblem(read, kRecordFileLimit);
        return false;
    }
    if (!ParseRecord(text, &record))
    {
        *problem = "its record " + recordPath + " is damaged";
        return false;
    }
    OutsideFileStatus opened;
    long long length = 0;
    int const file = OpenOutsideFile(path, kImageFileLimit, &opened, &length);
    if (file < 0)
    {
        *problem = "it " + OutsideFileProblem(opened, kImageFileLimit);
        return false;
    }
    // The size first (a cut image), then every byte: the checksum, or the digest in the build's record.
    // The image is read where the system keeps the file (the runtime maps the same pages next).
    size_t const size = size_t(length);
    bool sound = uint64_t(length) == record.size;
    if (sound && size > 0)
    {
        void* const mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file, 0);
        sound = mapped != MAP_FAILED;
        if (sound)
        {
            unsigned char const* const bytes = static_cast<unsigned char const*>(mapped);
            sound = RecordedHash(record, bytes, size) == (record.withChecksums ? record.checksum : record.digest);
            munmap(mapped, size);
        }
    }
    else if (sound)
        sound = RecordedHash(record, nullptr, 0) == (record.withChecksums ? record.checksum : record.digest);
    close(file);
    if (!sound)
    {
        *problem = "its size or contents differ from what the build wrote";
        return false;
    }
    // Then the assembly's bytes, already in memory.
    unsigned char const* const assemblyBytes = reinterpret_cast<unsigned char const*>(assembly.data());
    if (RecordedHash(record, assemblyBytes, assembly.size()) != record.assembly)
    {
        *problem = kAheadOfTimeAssemblyDiffers;
        return false;
    }
    return true;
}
