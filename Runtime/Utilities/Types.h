#pragma once

// Fixed-width integer names used wherever a file format or the managed runtime fixes the width.

#include <cstdint>

typedef int8_t SInt8;
typedef uint8_t UInt8;
typedef int16_t SInt16;
typedef uint16_t UInt16;
typedef int32_t SInt32;
typedef uint32_t UInt32;
// 64-bit names are `long long`: the transfer layer gives `long` the stored 32-bit "SInt32", and
// int64_t is `long` on this platform.
typedef long long SInt64;
typedef unsigned long long UInt64;
