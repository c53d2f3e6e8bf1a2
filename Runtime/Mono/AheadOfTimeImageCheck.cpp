#include "Runtime/Mono/AheadOfTimeImageCheck.h"

#include "Runtime/Utilities/File.h"

#include <openssl/sha.h>

char const* const kAheadOfTimeDigestSuffix = ".digest";

std::string AheadOfTimeImageRecord(std::string const& bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size(), digest);
    static char const kHex[] = "0123456789abcdef";
    std::string record = std::to_string(bytes.size()) + " ";
    for (unsigned char byte : digest)
    {
        record += kHex[byte >> 4];
        record += kHex[byte & 0x0f];
    }
    return record + "\n";
}

bool CheckAheadOfTimeImage(std::string const& path, std::string* problem)
{
    std::string record, bytes;
    if (!ReadStringFromFile(&record, path + kAheadOfTimeDigestSuffix))
        *problem = "its record " + path + kAheadOfTimeDigestSuffix + " is missing";
    else if (!ReadStringFromFile(&bytes, path))
        *problem = "unreadable";
    else if (AheadOfTimeImageRecord(bytes) != record)
        *problem = "its size or contents differ from what the build wrote";
    else
        return true;
    return false;
}
