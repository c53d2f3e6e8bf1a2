#pragma once

// UTF-8 to UTF-16 conversion and the 16-bit string type that text rendering and the GUI take.

#include "Runtime/Utilities/Types.h"

#include <string>
#include <vector>

enum ConversionResult
{
    conversionOK = 0,
    sourceExhausted = 1, // the input ends inside a character
    targetExhausted = 2,
    sourceIllegal = 3
};

enum ConversionFlags
{
    strictConversion = 0,
    lenientConversion = 1 // surrogates and values beyond 0x10FFFF become 0xFFFD
};

extern unsigned char const trailingBytesForUTF8[256];
extern UInt32 const offsetsFromUTF8[6];

// Decodes [*sourceStart, sourceEnd) into [*targetStart, targetEnd); both start pointers are advanced
// past what was converted and stop at the start of the character that ended the conversion.
int ConvertUTF8toUTF16(unsigned char const** sourceStart, unsigned char const* sourceEnd, unsigned short** targetStart,
                       unsigned short* targetEnd, ConversionFlags flags);

// Lenient conversion of length bytes into target, which holds length units. False with outLength 0
// for an ill-formed sequence; otherwise true with outLength the units written (also when the input
// ends inside a character, which is left out).
bool ConvertUTF8toUTF16(char const* source, int length, unsigned short* target, int& outLength);

// Replaces out with the units of s; false (out empty) for an ill-formed sequence.
bool ConvertUTF8toUTF16(std::string const& s, std::vector<unsigned short>& out);

// UTF-16 text that either borrows its characters (built over storage it does not own, such as a
// managed string's, valid only as long as that storage) or owns them (every copy).
class UTF16String
{
public:
    UTF16String() {}
    // Borrows length units at chars; null chars or a length below 1 give the empty string.
    UTF16String(UInt16 const* chars, int length);
    UTF16String(UTF16String const& other);
    UTF16String& operator=(UTF16String const& other);
    ~UTF16String();

    UInt16 const* text = nullptr; // not terminated; null when empty
    int length = 0;               // number of code units
    bool owns = false;            // text was allocated by this object (as an array)

private:
    void CopyFrom(UTF16String const& other);
};
