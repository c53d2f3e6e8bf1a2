#pragma once

// ASCII case conversion and comparison, printf-style formatting and decimal conversion. Strings are
// bytes; nothing here knows a locale.

#include "Runtime/Utilities/Types.h"

#include <cstdarg>
#include <string>

inline char ToLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c;
}

inline char ToUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
}

std::string ToLower(std::string const& s);
std::string ToUpper(std::string const& s);
void ToUpperInplace(std::string& s);

// Case-insensitive (ASCII) comparison; the difference of the first differing lower-cased bytes as
// signed chars, 0 when equal. A null pointer compares as the empty string.
int stricmp(char const* a, char const* b);

// Case-sensitive; an empty prefix always matches.
bool BeginsWith(std::string const& s, char const* prefix);

// The leading decimal integer (optional white space and sign); 0 when there is none. Values beyond
// the 32-bit range are clamped to it.
int StringToInt(std::string const& s);
std::string IntToString(SInt32 value);

// Formats into a 10240-byte buffer: results longer than 10239 bytes are truncated.
std::string Format(char const* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormat(char const* format, va_list args) __attribute__((format(printf, 1, 0)));
