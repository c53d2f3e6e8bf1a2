/*
 * Decodes UTF-8 into UTF-16 and implements the string type that borrows or owns such text. The
 * pointer-based converter does the work one character at a time: table lookup for the length,
 * IsLegalUTF8, summing the bytes, then one or two units out. The other two overloads wrap it,
 * supplying a target large enough and turning its result code into a bool. UTF16String is
 * independent of the decoder; its copies always allocate their own storage.
 */
#include "Runtime/Utilities/UTF8.h"

#include <climits>
#include <cstring>

unsigned char const trailingBytesForUTF8[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};

// Indexed by the number of trailing bytes; subtracting the entry removes the marker bits summed
// along with the payload. For C3 A9 the sum is 0x30C0 + 0xA9 = 0x3169, and less 0x3080 that is
// 0xE9.
UInt32 const offsetsFromUTF8[6] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u};

namespace
{
UInt32 const kReplacementChar = 0xFFFD;

// Well-formedness of the sequence of length bytes starting at source.
bool IsLegalUTF8(unsigned char const* source, int length)
{
    unsigned char lead = source[0];
    if (length > 4)
        return false;
    // Starts at the third byte because the range of the second depends on the lead byte.
    for (int i = 2; i < length; ++i)
    {
        if (source[i] < 0x80 || source[i] > 0xBF)
            return false;
    }
    if (length >= 2)
    {
        unsigned char second = source[1];
        if (second > 0xBF)
            return false;
        switch (lead)
        {
        // E0 followed by less than A0 would encode a value that fits in two bytes.
        case 0xE0: if (second < 0xA0) return false; break;
        // ED A0 80 would decode to 0xD800, the first surrogate.
        case 0xED: if (second > 0x9F) return false; break;
        case 0xF0: if (second < 0x90) return false; break;
        // F4 90 80 80 would decode to 0x110000, just past the last code point.
        case 0xF4: if (second > 0x8F) return false; break;
        default: if (second < 0x80) return false; break;
        }
    }
    // Refuses continuation bytes standing as a lead, and C0 and C1, which could only encode values
    // that fit in one byte.
    if (lead >= 0x80 && lead < 0xC2)
        return false;
    return lead <= 0xF4;
}
} // namespace

int ConvertUTF8toUTF16(unsigned char const** sourceStart, unsigned char const* sourceEnd, unsigned short** targetStart,
                       unsigned short* targetEnd, ConversionFlags flags)
{
    int result = conversionOK;
    unsigned char const* source = *sourceStart;
    unsigned short* target = *targetStart;
    while (source < sourceEnd)
    {
        int extra = trailingBytesForUTF8[*source];
        // Must come before IsLegalUTF8, which reads extra + 1 bytes and has no end pointer to stop
        // it.
        if (extra >= sourceEnd - source)
        {
            result = sourceExhausted;
            break;
        }
        if (!IsLegalUTF8(source, extra + 1))
        {
            result = sourceIllegal;
            break;
        }

        // Kept so that a full target can rewind source, letting the caller resume with this same
        // character.
        unsigned char const* characterStart = source;
        UInt32 ch = 0;
        for (int i = 0; i < extra; ++i)
        {
            ch += *source++;
            ch <<= 6;
        }
        ch += *source++;
        ch -= offsetsFromUTF8[extra];

        bool isSurrogate = ch >= 0xD800 && ch <= 0xDFFF;
        if (ch <= 0xFFFF || ch > 0x10FFFF || isSurrogate)
        {
            if ((isSurrogate || ch > 0x10FFFF) && flags == strictConversion)
            {
                source = characterStart;
                result = sourceIllegal;
                break;
            }
            if (target >= targetEnd)
            {
                source = characterStart;
                result = targetExhausted;
                break;
            }
            *target++ = static_cast<unsigned short>(isSurrogate || ch > 0x10FFFF ? kReplacementChar : ch);
        }
        else
        {
            // A surrogate pair is written whole or not at all.
            if (targetEnd - target < 2)
            {
                source = characterStart;
                result = targetExhausted;
                break;
            }
            // For 0x1F600 this leaves 0xF600, whose upper bits 0x3D give 0xD83D and lower ten bits
            // 0x200 give 0xDE00.
            ch -= 0x10000;
            *target++ = static_cast<unsigned short>(0xD800 + (ch >> 10));
            *target++ = static_cast<unsigned short>(0xDC00 + (ch & 0x3FF));
        }
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

bool ConvertUTF8toUTF16(char const* source, int length, unsigned short* target, int& outLength)
{
    outLength = 0;
    if (source == nullptr || target == nullptr || length <= 0)
        return true;
    unsigned char const* sourceStart = reinterpret_cast<unsigned char const*>(source);
    unsigned short* targetStart = target;
    // length units are enough, since no character yields more units than it has bytes: four bytes
    // become two units.
    int result = ConvertUTF8toUTF16(&sourceStart, sourceStart + length, &targetStart, target + length, lenientConversion);
    // Units decoded before the bad sequence remain in target, though outLength stays 0.
    if (result == sourceIllegal)
        return false;
    outLength = static_cast<int>(targetStart - target);
    return true;
}

bool ConvertUTF8toUTF16(std::string const& s, std::vector<unsigned short>& out)
{
    // The size is passed on as an int, which could not hold a larger value.
    if (s.size() > static_cast<size_t>(INT_MAX))
    {
        out.clear();
        return false;
    }
    out.assign(s.size(), 0);
    int length = 0;
    bool ok = ConvertUTF8toUTF16(s.data(), static_cast<int>(s.size()), out.data(), length);
    // Trims the one-unit-per-byte allowance to what was written; after a failure length is 0,
    // which empties out.
    out.resize(length);
    return ok;
}

UTF16String::UTF16String(UInt16 const* chars, int count)
{
    if (chars != nullptr && count > 0)
    {
        text = chars;
        length = count;
    }
}

UTF16String::UTF16String(UTF16String const& other)
{
    CopyFrom(other);
}

UTF16String& UTF16String::operator=(UTF16String const& other)
{
    if (this != &other)
    {
        // Copying first means a failed allocation leaves this object unchanged. The swap hands the
        // old text and its owns flag to copy, whose destructor frees it if owned.
        UTF16String copy(other);
        std::swap(text, copy.text);
        std::swap(length, copy.length);
        std::swap(owns, copy.owns);
    }
    return *this;
}

UTF16String::~UTF16String()
{
    if (owns && text != nullptr)
        delete[] text;
}

void UTF16String::CopyFrom(UTF16String const& other)
{
    // Fields are left alone here, so the object must start out empty; a previous owned text would
    // not be freed.
    if (other.length <= 0 || other.text == nullptr)
        return;
    UInt16* units = new UInt16[other.length];
    std::memcpy(units, other.text, sizeof(UInt16) * other.length);
    text = units;
    length = other.length;
    owns = true;
}
