// The sorted vector containers in every transfer kind: stored as sequences under "set" and "map",
// read in the stored order without sorting again, accepted from old "vector_set"/"vector_map" data.

#include "Runtime/Serialize/TransferFunctions/SafeBinaryReadConverters.h"
#include "tests/Serialize/SerializeTestUtility.h"

#include <gtest/gtest.h>

namespace
{
// Gives both containers one Transfer, so the shared helpers can write, describe and read them. The
// order of the two calls fixes the byte order and also the children of the tree: front is keys,
// back is kerning.
struct Sorted
{
    vector_set<int> keys;
    vector_map<std::pair<UInt16, UInt16>, float> kerning;
    static char const* GetTypeString() { return "Sorted"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(keys, "keys");
        transfer.Transfer(kerning, "kerning");
    }
};

// The elements are entered out of order, so the expected bytes show that the containers sorted
// them: -3, 7, 12 and (65, 65) before (65, 86).
Sorted Filled()
{
    Sorted sorted;
    sorted.keys = {7, -3, 12};
    sorted.kerning[{65, 86}] = -1.5f;
    sorted.kerning[{65, 65}] = 0.25f;
    return sorted;
}
} // namespace

TEST(SortedVectorTransfer, StoredAsSequencesUnderSetAndMap)
{
    Sorted sorted = Filled();
    TypeTree tree = BuildTypeTree(sorted);
    ASSERT_EQ(2u, tree.m_Children.size());
    TypeTree const& keys = tree.m_Children.front();
    EXPECT_EQ("set", keys.m_TypeName);
    ASSERT_EQ(1u, keys.m_Children.size());
    EXPECT_EQ("Array", keys.m_Children.front().m_TypeName);
    // An Array node has the count as its first child and the element as its last, hence back().
    EXPECT_EQ("int", keys.m_Children.front().m_Children.back().m_TypeName);
    EXPECT_EQ("map", tree.m_Children.back().m_TypeName);
    EXPECT_EQ("pair", tree.m_Children.back().m_Children.front().m_Children.back().m_TypeName);

    // Count, then the elements in their sorted order.
    Bytes bytes = WriteStreamed(sorted);
    // The values are little-endian: fdffffff is -3, 4100 is the 16-bit 65 and 0000803e is 0.25f.
    // The two halves of a pair follow each other without padding.
    EXPECT_EQ(ToHex(HexBytes("03000000 fdffffff 07000000 0c000000 02000000 4100 4100 0000803e 4100 5600 0000c0bf")),
              ToHex(bytes));

    for (bool swap : {false, true})
    {
        SCOPED_TRACE(swap ? "swapped" : "native");
        Sorted back;
        // Holds more elements than are stored, so leftovers would make the comparison fail.
        back.keys = {100, 200, 300, 400};
        if (swap)
        {
            // The tree tells which bytes form 2-byte and which form 4-byte values.
            Bytes swapped = SwapStreamedBytes(tree, bytes);
            ReadStreamed<true>(swapped, back, kSwapEndianess);
        }
        else
            ReadStreamed<false>(bytes, back);
        EXPECT_EQ(sorted.keys, back.keys);
        EXPECT_EQ(sorted.kerning, back.kerning);
    }
}

TEST(SortedVectorTransfer, ReadersTakeTheStoredOrder)
{
    Sorted unsorted;
    // Writing to the underlying vector bypasses the sorting, which gives data that is out of
    // order.
    unsorted.keys.get_vector() = {9, 2, 5};
    Bytes bytes = WriteStreamed(unsorted);
    TypeTree tree = BuildTypeTree(unsorted);
    Sorted streamed;
    ReadStreamed<false>(bytes, streamed);
    // The order is taken over as stored, so keeping the elements sorted is up to whoever writes
    // the data.
    EXPECT_EQ((std::vector<int>{9, 2, 5}), streamed.keys.get_vector());
    Sorted tolerant;
    tolerant.keys = {1};
    ReadSafe(tree, bytes, tolerant);
    EXPECT_EQ((std::vector<int>{9, 2, 5}), tolerant.keys.get_vector());
}

TEST(SortedVectorTransfer, TolerantReadAcceptsOldNamesAndZeroFills)
{
    // A static initializer runs once per process, so repeating the test does not register the
    // converters again.
    static bool registered = [] {
        InitializeStdConverters();
        return true;
    }();
    (void)registered;
    // As older data names them; the elements are of a type that cannot be read as int.
    Sorted sorted = Filled();
    Bytes bytes = WriteStreamed(sorted);
    TypeTree tree = BuildTypeTree(sorted);
    // Only the names in the tree change; the bytes are the same ones as before.
    tree.m_Children.front().m_TypeName = "vector_set";
    tree.m_Children.back().m_TypeName = "vector_map";
    Sorted read;
    ReadSafe(tree, bytes, read);
    EXPECT_EQ(sorted.keys, read.keys);
    EXPECT_EQ(sorted.kerning, read.kerning);

    // The path leads from the set to its Array and on to the element type.
    tree.m_Children.front().m_Children.front().m_Children.back().m_TypeName = "float";
    Sorted zeroed;
    ReadSafe(tree, bytes, zeroed);
    EXPECT_EQ((std::vector<int>{0, 0, 0}), zeroed.keys.get_vector()) << "resized, new places zero";
}
