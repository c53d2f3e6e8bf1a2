#include "Runtime/Mono/AheadOfTimeImageCheck.h"

#include "Runtime/Utilities/File.h"

#include <openssl/sha.h>

char const* const kAheadOfTimeDigestSuffix = ".digest";
char const* const kAheadOfTimeAssemblyDiffers = "its assembly differs from the one it was compiled from";

namespace
{
std::string Digest(std::string const& bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size(), digest);
    static char const kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : digest)
    {
        text += kHex[byte >> 4];
        text += kHex[byte & 0x0f];
    }
    return text;
}
} // namespace

std::string AheadOfTimeImageRecord(std::string const& image, std::string const& assembly)
{
    return std::to_string(image.size()) + " " + Digest(image) + " " + Digest(assembly) + "\n";
}

bool CheckAheadOfTimeImage(std::string const& path, std::string const& assembly, std::string* problem)
{
    std::string record, bytes;
    if (!ReadStringFromFile(&record, path + kAheadOfTimeDigestSuffix))
        *problem = "its record " + path + kAheadOfTimeDigestSuffix + " is missing";
    else if (!ReadStringFromFile(&bytes, path))
        *problem = "unreadable";
    else if (std::string const expected = AheadOfTimeImageRecord(bytes, assembly); expected == record)
        return true;
    // The image's part of the record: its size and digest.
    else if (record.compare(0, record.rfind(' '), expected, 0, expected.rfind(' ')) != 0)
        *problem = "its size or contents differ from what the build wrote";
    else
        *problem = kAheadOfTimeAssemblyDiffers;
    return false;
}
