/*
 * Reads an install's identifier from its file, or makes one from the system's random bytes and
 * writes it there. The file's text is checked before use, so a wrong length or character leads to
 * a new identifier written over it. Without random bytes the result is empty and nothing is
 * written.
 */
#include "PlatformDependent/iPhonePlayer/DeviceUniqueIdentifier.h"

#include "PlatformDependent/iPhonePlayer/PrivateFile.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cerrno>
#include <sys/random.h>

namespace
{
size_t const kUUIDLength = 36;

bool IsHexDigit(char c)
{
    // Upper case is refused, as NewRandomUUID writes lower case only.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
} // namespace

std::string DeviceIdentifierPathForStore(std::string const& preferencesPath)
{
    std::string const suffix = ".prefs";
    std::string base = preferencesPath;
    // The size test comes first, as the subtraction would wrap on a shorter path. Both "a/b.prefs"
    // and "a/b" give "a/b.id".
    if (base.size() >= suffix.size() && base.compare(base.size() - suffix.size(), suffix.size(), suffix) == 0)
        base.resize(base.size() - suffix.size());
    return base + ".id";
}

std::string NewRandomUUID()
{
    unsigned char bytes[16];
    size_t done = 0;
    while (done < sizeof(bytes))
    {
        // getrandom may return fewer bytes than asked, so each pass continues at done; an
        // interrupted call is repeated.
        ssize_t got = getrandom(bytes + done, sizeof(bytes) - done, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::string();
        done += static_cast<size_t>(got);
    }
    // Version 4, variant 10.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    // The top two bits become 10: 0xff turns into 0xbf, so the fourth group starts with 8, 9, a or
    // b.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    static char const hex[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 16; i++)
    {
        // Dashes before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, where
        // IsWellFormedUUID expects them.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 15];
    }
    return text;
}

bool IsWellFormedUUID(std::string const& text)
{
    if (text.size() != kUUIDLength)
        return false;
    for (size_t i = 0; i < text.size(); i++)
    {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !IsHexDigit(text[i]))
            return false;
    }
    return true;
}

std::string LoadOrCreateDeviceIdentifier(std::string const& path)
{
    // A write killed before its rename left its temporary file: removed, as the store's are.
    RemoveStaleTemporaryFiles(path);
    std::string kept;
    if (ReadPrivateFile(path, 64, &kept))
    {
        // The newline added on writing must go first, or the 37 characters would fail the length
        // check.
        while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r'))
            kept.pop_back();
        if (IsWellFormedUUID(kept))
            return kept;
    }
    std::string made = NewRandomUUID();
    if (made.empty())
        return made;
    std::string error;
    if (!WritePrivateFile(path, made + "\n", nullptr, &error))
        ErrorString("Could not store the device identifier " + error);
    return made;
}
