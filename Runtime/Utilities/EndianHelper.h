#pragma once

// Byte-order helpers of the file readers.

#include <cstring>
#include <type_traits>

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
