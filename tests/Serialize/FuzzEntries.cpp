/*
 * Turns raw fuzz bytes into a type tree and, for the second target, into an object read against
 * such a tree. Leading bytes choose the settings, and input that is too short or does not decode
 * is dropped quietly. The seed makers write the layouts that the entry points parse, so both sides
 * must change together.
 */
#include "tests/Serialize/FuzzEntries.h"

#include "Runtime/Serialize/TransferFunctions/SafeBinaryReadConverters.h"
#include "tests/Serialize/SerializeTestUtility.h"

namespace
{
// Inputs store an index into this table, not a version: selector 4 means version 7. Reordering or
// resizing it changes what existing inputs test.
int const kVersions[] = {2, 3, 5, 6, 7, 8, 9};

void EnsureConverters()
{
    static bool done = [] {
        InitializeStdConverters();
        return true;
    }();
    (void)done;
}
} // namespace

void FuzzTypeTreeDecoder(uint8_t const* data, size_t size)
{
    if (size < 1)
        return;
    int version = kVersions[(data[0] & 0x7f) % (sizeof(kVersions) / sizeof(kVersions[0]))];
    bool swap = (data[0] & 0x80) != 0;
    UInt8 const* cursor = data + 1;
    UInt8 const* end = data + size;
    TypeTree tree;
    if (!ReadTypeTree(tree, cursor, end, version, swap))
        return;
    // What was read encodes back to a tree that reads again, compatible with the first.
    Bytes encoded;
    WriteTypeTree(tree, encoded, version, swap);
    UInt8 const* again = encoded.data();
    TypeTree copy;
    // The trap turns a failed round trip into a crash, which a fuzzer records as a finding.
    if (!ReadTypeTree(copy, again, encoded.data() + encoded.size(), version, swap) || !IsStreamedBinaryCompatbile(tree, copy))
        __builtin_trap();
    // The results are dropped; these calls only walk the decoded tree.
    FindAttributeInTypeTree(tree, "a.b");
    GetMinimumStreamedSize(tree);
}

void FuzzSafeBinaryRead(uint8_t const* data, size_t size)
{
    if (size < 3)
        return;
    EnsureConverters();
    size_t treeLength = data[0] | (static_cast<size_t>(data[1]) << 8);
    int flags = (data[2] & 1) ? kSwapEndianess | kReadWriteFromSerializedFile : kReadWriteFromSerializedFile;
    // The size check above keeps size - 3 from wrapping around.
    if (treeLength > size - 3)
        return;
    UInt8 const* cursor = data + 3;
    TypeTree tree;
    if (!ReadTypeTree(tree, cursor, cursor + treeLength, 7, false))
        return;
    // The object starts where the stored length says, even if the tree decoded from fewer bytes.
    Bytes object(data + 3 + treeLength, data + size);

    Sample safe;
    ReadSafe(tree, object, safe, flags);
    Sample streamed;
    ReadStreamed<false>(object, streamed, flags);
    Sample swapped;
    ReadStreamed<true>(object, swapped, flags);
}

std::vector<std::vector<uint8_t>> MakeTypeTreeSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    Sample sample = Sample::Filled();
    TypeTree tree = BuildTypeTree(sample);
    // 0x84 is index 4 with the swap bit set, so version 7 is seeded in both byte orders.
    for (uint8_t selector : {4, 1, 0x84})
    {
        Bytes bytes{selector};
        WriteTypeTree(tree, bytes, kVersions[selector & 0x7f], (selector & 0x80) != 0);
        seeds.push_back(bytes);
    }
    return seeds;
}

std::vector<std::vector<uint8_t>> MakeSafeBinaryReadSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    Sample sample = Sample::Filled();
    TypeTree tree = BuildTypeTree(sample);
    Bytes encoded;
    WriteTypeTree(tree, encoded, 7, false);
    Bytes object = WriteStreamed(sample);
    for (bool swap : {false, true})
    {
        // The length has only two bytes, so the encoded tree must stay below 65536 bytes.
        Bytes seed{static_cast<UInt8>(encoded.size() & 0xff), static_cast<UInt8>(encoded.size() >> 8),
                   static_cast<UInt8>(swap ? 1 : 0)};
        seed.insert(seed.end(), encoded.begin(), encoded.end());
        // Only the object is swapped; the tree is read unswapped in both seeds.
        Bytes body = swap ? SwapStreamedBytes(tree, object) : object;
        seed.insert(seed.end(), body.begin(), body.end());
        seeds.push_back(seed);
    }
    return seeds;
}
