/*
 * Holds the math types to their stored form: the names, flags, versions and sizes in their type
 * trees, and the bytes written for them. Values go through BuildTypeTree for the description and
 * through WriteStreamed for the data, and the bytes then come back through ReadStreamed. The
 * expected strings and numbers are part of the data format, so changing one here means changing
 * the format.
 */
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "tests/Serialize/SerializeTestUtility.h"

#include <gtest/gtest.h>

namespace
{
std::vector<std::string> ChildNames(TypeTree const& tree)
{
    std::vector<std::string> names;
    for (TypeTree const& child : tree.m_Children)
        names.push_back(child.m_Name);
    return names;
}
} // namespace

TEST(MathSerialize, VectorTypeNamesAndFlags)
{
    Vector4f v4(1, 2, 3, 4);
    TypeTree tree = BuildTypeTree(v4);
    // A Vector4f is stored under the type name Vector3f, though with four children, so the name
    // alone does not give the child count.
    EXPECT_EQ("Vector3f", tree.m_TypeName);
    EXPECT_EQ((std::vector<std::string>{"x", "y", "z", "w"}), ChildNames(tree));
    EXPECT_EQ(0x2000, tree.m_MetaFlags);
    EXPECT_EQ(0x2000, tree.m_Children.back().m_MetaFlags);
    EXPECT_EQ(16, tree.m_ByteSize);

    Vector2f v2(1, 2);
    EXPECT_EQ(0, BuildTypeTree(v2).m_MetaFlags);
    Quaternionf q(0, 0, 0, 1);
    EXPECT_EQ("Quaternionf", BuildTypeTree(q).m_TypeName);
    Rectf rect(1, 2, 3, 4);
    TypeTree rectTree = BuildTypeTree(rect);
    EXPECT_EQ(2, rectTree.m_Version);
    EXPECT_EQ((std::vector<std::string>{"x", "y", "width", "height"}), ChildNames(rectTree));
    AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    TypeTree boxTree = BuildTypeTree(box);
    EXPECT_EQ((std::vector<std::string>{"m_Center", "m_Extent"}), ChildNames(boxTree));
    // Two Vector3f of three 4-byte floats each: 2 * 3 * 4 = 24, with no padding.
    EXPECT_EQ(24, boxTree.m_ByteSize);

    // Vectors of these types are block copies: the same bytes as element by element.
    std::vector<Vector3f> points{Vector3f(1, 2, 3), Vector3f(4, 5, 6)};
    Bytes bytes = WriteStreamed(points);
    std::vector<Vector3f> back;
    ReadStreamed<false>(bytes, back);
    EXPECT_EQ(points, back);
    // The tree tells the swapper how wide each value is; ReadStreamed<true> then has to undo
    // exactly that swap.
    Bytes swapped = SwapStreamedBytes(BuildTypeTree(points), bytes);
    std::vector<Vector3f> fromSwapped;
    ReadStreamed<true>(swapped, fromSwapped);
    EXPECT_EQ(points, fromSwapped);
}

TEST(MathSerialize, MatrixIsStoredRowMajor)
{
    Matrix4x4f m;
    // In memory the index is row + 4 * column, so the diagonal is at 0, 5, 10 and 15.
    for (int i = 0; i < 16; i++)
        m.m_Data[i] = i == 0 || i == 5 || i == 10 || i == 15 ? 1.0f : 0.0f;
    m.m_Data[12] = 7; // translation x: row 0, column 3
    TypeTree tree = BuildTypeTree(m);
    std::vector<std::string> names = ChildNames(tree);
    ASSERT_EQ(16u, names.size());
    EXPECT_EQ("e00", names[0]);
    EXPECT_EQ("e03", names[3]);
    EXPECT_EQ("e33", names[15]);
    Bytes bytes = WriteStreamed(m);
    float stored[16];
    std::memcpy(stored, bytes.data(), 64);
    EXPECT_EQ(1.0f, stored[0]);
    // The stored index is 4 * row + column: row 0, column 3 moves from 12 in memory to 3 here. A
    // plain block copy of m_Data would leave the 7 at 12.
    EXPECT_EQ(7.0f, stored[3]);
    EXPECT_EQ(1.0f, stored[5]);
    Matrix4x4f back;
    ReadStreamed<false>(bytes, back);
    EXPECT_EQ(0, std::memcmp(m.m_Data, back.m_Data, 64));
}

TEST(MathSerialize, ColorBytesKeepTheirOrderInEveryFile)
{
    ColorRGBA32 color(1, 2, 3, 4);
    Bytes bytes = WriteStreamed(color);
    EXPECT_EQ("01 02 03 04", ToHex(bytes));
    TypeTree tree = BuildTypeTree(color);
    EXPECT_EQ("ColorRGBA", tree.m_TypeName);
    EXPECT_EQ(2, tree.m_Version);
    EXPECT_EQ("UInt32", tree.m_Children.front().m_TypeName);
    EXPECT_EQ(0x2001, tree.m_Children.front().m_MetaFlags);

    // A big-endian file holds the same four bytes: both swapping readers give the same colour.
    ColorRGBA32 swapped;
    // The bytes are passed as written, without SwapStreamedBytes; a reader that swapped the UInt32
    // child would give 04 03 02 01.
    ReadStreamed<true>(bytes, swapped, kSwapEndianess);
    EXPECT_EQ("01 02 03 04", ToHex(WriteStreamed(swapped)));
    ColorRGBA32 safe;
    ReadSafe(tree, bytes, safe, kSwapEndianess);
    EXPECT_EQ("01 02 03 04", ToHex(WriteStreamed(safe)));

    ColorRGBAf floatColor(0.5f, 0.25f, 1, 0);
    TypeTree floatTree = BuildTypeTree(floatColor);
    EXPECT_EQ("ColorRGBA", floatTree.m_TypeName);
    EXPECT_EQ(1, floatTree.m_Version);
    EXPECT_EQ((std::vector<std::string>{"r", "g", "b", "a"}), ChildNames(floatTree));
}
