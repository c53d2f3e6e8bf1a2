#pragma once

// Byte-order and byte-buffer helpers of the file readers and writers.

#include "Runtime/Utilities/Types.h"

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

// Reverses the bytes of a 1-, 2-, 4- or 8-byte value in place.
template <class T>
inline void SwapEndianBytes(T& value)
{
    static_assert(std::is_arithmetic<T>::value || std::is_enum<T>::value, "SwapEndianBytes takes a scalar");
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8, "unsupported size");
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i)
    {
        unsigned char b = bytes[i];
        bytes[i] = bytes[sizeof(T) - 1 - i];
        bytes[sizeof(T) - 1 - i] = b;
    }
    std::memcpy(&value, bytes, sizeof(T));
}

// Reverses the bytes of each of count elements of 2 or 4 bytes; other element sizes are left alone.
void SwapEndianArray(void* data, int elementSize, int count);

// Appends the bytes of value to out, reversed when swap is set.
template <class T>
inline void AppendScalarBytes(std::vector<UInt8>& out, T value, bool swap)
{
    if (swap)
        SwapEndianBytes(value);
    UInt8 bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Reads the zero-terminated string at cursor, never past end, and moves cursor past its terminator.
// False (cursor left alone) when no terminator comes before end.
inline bool ReadNullTerminatedString(UInt8 const*& cursor, UInt8 const* end, std::string& out)
{
    if (cursor >= end)
        return false;
    UInt8 const* terminator = static_cast<UInt8 const*>(std::memchr(cursor, 0, static_cast<size_t>(end - cursor)));
    if (terminator == nullptr)
        return false;
    out.assign(reinterpret_cast<char const*>(cursor), static_cast<size_t>(terminator - cursor));
    cursor = terminator + 1;
    return true;
}
