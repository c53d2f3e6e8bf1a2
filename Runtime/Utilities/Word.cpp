/*
 * String helpers over plain bytes: the string case conversions run the header's one-character
 * versions over each byte, stricmp compares through the same lower-casing, and Format passes its
 * arguments on to VFormat, which does the formatting.
 */
#include "Runtime/Utilities/Word.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::string ToLower(std::string const& s)
{
    std::string result(s);
    for (char& c : result)
        c = ToLower(c);
    return result;
}

std::string ToUpper(std::string const& s)
{
    std::string result(s);
    ToUpperInplace(result);
    return result;
}

void ToUpperInplace(std::string& s)
{
    for (char& c : s)
        c = ToUpper(c);
}

int stricmp(char const* a, char const* b)
{
    if (a == nullptr)
        a = "";
    if (b == nullptr)
        b = "";
    for (;; ++a, ++b)
    {
        // Signed bytes put values from 0x80 up below ASCII: 0xE9 is -23, so against 'a' (97) the
        // result is -120.
        signed char ca = static_cast<signed char>(ToLower(*a));
        signed char cb = static_cast<signed char>(ToLower(*b));
        if (ca != cb)
            return ca - cb;
        // Both bytes are equal here, so one zero test ends both strings.
        if (ca == 0)
            return 0;
    }
}

bool BeginsWith(std::string const& s, char const* prefix)
{
    if (prefix == nullptr)
        return true;
    size_t length = std::strlen(prefix);
    return s.size() >= length && s.compare(0, length, prefix) == 0;
}

int StringToInt(std::string const& s)
{
    // With a 64-bit long, "4294967296" arrives whole and is clamped to INT_MAX; a bare cast would
    // make it 0.
    long value = std::strtol(s.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

std::string IntToString(SInt32 value)
{
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), "%li", static_cast<long>(value));
    return buffer;
}

std::string Format(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = VFormat(format, args);
    va_end(args);
    return result;
}

std::string VFormat(char const* format, va_list args)
{
    if (format == nullptr)
        return std::string();
    char buffer[10240];
    int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    if (written < 0)
        return std::string();
    // The buffer is terminated even when the text was cut; the copy stops at the first zero byte.
    return buffer;
}
