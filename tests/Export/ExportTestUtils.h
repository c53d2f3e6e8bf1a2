#pragma once

// Small helpers shared by the download and web stream tests.

#include "Runtime/Utilities/Types.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<UInt8> ReadFixture(std::string const& relativePath)
{
    std::ifstream in(std::string(KRELO_FIXTURES) + "/" + relativePath, std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<UInt8> ToBytes(std::string const& text)
{
    return std::vector<UInt8>(text.begin(), text.end());
}

// Bytes that LZMA compresses poorly, so that compressed and decoded positions advance together.
inline std::vector<UInt8> NoiseBytes(size_t count)
{
    std::vector<UInt8> bytes(count);
    UInt32 state = 0x12345678u;
    for (UInt8& byte : bytes)
    {
        state = state * 1664525u + 1013904223u;
        byte = UInt8(state >> 24);
    }
    return bytes;
}
