#pragma once

// Entry points of the fuzz targets, shared with the regression test that replays the inputs the
// fuzzers once crashed on (tests/fixtures/Serialize/fuzz/<target>/).

#include <cstddef>
#include <cstdint>
#include <vector>

// Byte 0 picks the file format version and the byte order; the rest is an encoded type tree.
void FuzzTypeTreeDecoder(uint8_t const* data, size_t size);
// Bytes 0-1: the length n of an encoded type tree (version 7) that follows; byte 2: transfer flags
// selector; the rest is an object's bytes, read tolerantly against the tree and also streamed.
void FuzzSafeBinaryRead(uint8_t const* data, size_t size);

// Seed inputs for both targets (valid trees and objects of every field family).
std::vector<std::vector<uint8_t>> MakeTypeTreeSeeds();
std::vector<std::vector<uint8_t>> MakeSafeBinaryReadSeeds();
