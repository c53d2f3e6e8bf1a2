/*
 * Tests triangle strip building and the parts beneath it: adjacency, radix sort and the growing
 * byte buffer. The strip tests build a mesh, strip it, expand the strip back into triangles and
 * compare the two lists in a canonical form that ignores triangle order and starting index but
 * keeps winding. Random grids supply borders and holes, and cubes supply closed surfaces. The
 * lower-level tests check exact ranks, packed links and bytes, and how objects behave when reused
 * or given no input.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Math/Adjacency.h"
#include "Runtime/Math/CustomArray.h"
#include "Runtime/Math/RadixSort.h"
#include "Runtime/Math/Striper.h"
#include "Runtime/Math/TriStripper.h"

namespace
{
typedef std::array<UInt32, 3> Triangle;

// A triangle up to rotation of its indices (rotation keeps the winding).
Triangle Canonical(UInt32 a, UInt32 b, UInt32 c)
{
    // The smallest index moves to the front by rotation: (2, 1, 3) becomes (1, 3, 2). The mirrored
    // triangle (1, 2, 3) stays different, so a flipped winding is still detected.
    if (b < a && b < c)
        return Triangle{b, c, a};
    if (c < a && c < b)
        return Triangle{c, a, b};
    return Triangle{a, b, c};
}

std::vector<Triangle> CanonicalList(const std::vector<UInt32>& list)
{
    // An incomplete group at the end is ignored, and a list of fewer than three indices gives no
    // triangle.
    std::vector<Triangle> out;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        out.push_back(Canonical(list[i], list[i + 1], list[i + 2]));
    // Sorting removes the order of the triangles but keeps duplicates, so a triangle emitted twice
    // makes the comparison fail.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<Triangle> TrianglesOfStrip(const std::vector<UInt32>& strip)
{
    // Destripify takes 16-bit strips; the meshes here stay below 65536 vertices.
    std::vector<UInt16> strip16(strip.begin(), strip.end());
    // Destripify appends to its output, so the list has to start empty.
    std::vector<UInt32> list;
    Destripify(strip16.data(), int(strip16.size()), &list);
    return CanonicalList(list);
}

// A grid of w x h quads with consistent winding, random diagonals and some quads left out.
std::vector<UInt32> RandomGridMesh(std::mt19937& rng, int w, int h, double holeChance)
{
    std::vector<UInt32> tris;
    std::uniform_real_distribution<double> chance(0, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (chance(rng) < holeChance)
                continue;
            // Vertices are numbered row by row with w + 1 in each row. For w = 3, x = 1, y = 1 the
            // corners are a = 5, b = 6, c = 9 and d = 10.
            const UInt32 a = UInt32(y * (w + 1) + x), b = a + 1, c = a + UInt32(w + 1), d = c + 1;
            std::array<UInt32, 6> quad;
            // The first form cuts the quad along a-d, the second along b-c. Both wind the same
            // way, so neighbouring quads traverse a shared edge in opposite directions.
            if (rng() & 1)
                quad = {a, b, d, a, d, c};
            else
                quad = {a, b, c, b, d, c};
            // One time in four the second triangle is dropped, which leaves a ragged border.
            const int keep = int(rng() % 4); // sometimes only one of the two triangles
            for (int t = 0; t < 2; ++t)
            {
                if (keep == 0 && t == 1)
                    continue;
                // Rotate the indices of the triangle at random: same triangle, same winding.
                const int rot = int(rng() % 3);
                // For rot = 1 the triangle a, b, d is written as b, d, a.
                for (int k = 0; k < 3; ++k)
                    tris.push_back(quad[t * 3 + (k + rot) % 3]);
            }
        }
    // Shuffle the triangle order.
    std::vector<Triangle> list;
    // Indices are grouped in threes before shuffling, because moving single indices would destroy
    // the triangles.
    for (size_t i = 0; i < tris.size(); i += 3)
        list.push_back(Triangle{tris[i], tris[i + 1], tris[i + 2]});
    std::shuffle(list.begin(), list.end(), rng);
    tris.clear();
    for (const Triangle& t : list)
        tris.insert(tris.end(), t.begin(), t.end());
    return tris;
}

// The closed surface of a cube made of n x n quads per face, outward winding.
std::vector<UInt32> CubeMesh(int n)
{
    std::vector<std::array<int, 3>> vertices;
    // Looking up a point before adding it makes adjoining faces share vertices along their common
    // edges. Without that the cube would be six separate sheets instead of a closed surface. The
    // search is linear, which suits only small n.
    auto index = [&vertices](int x, int y, int z) {
        const std::array<int, 3> v{x, y, z};
        for (size_t i = 0; i < vertices.size(); ++i)
            if (vertices[i] == v)
                return UInt32(i);
        vertices.push_back(v);
        return UInt32(vertices.size() - 1);
    };
    std::vector<UInt32> tris;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                {
                    auto point = [&](int u, int v) {
                        int p[3];
                        // One coordinate is fixed at 0 or n and the other two follow in cyclic
                        // order, so a, b, c, d turn counter-clockwise when seen from the positive
                        // side of the axis.
                        p[axis] = side * n;
                        p[(axis + 1) % 3] = u;
                        p[(axis + 2) % 3] = v;
                        return index(p[0], p[1], p[2]);
                    };
                    UInt32 a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1), d = point(i, j + 1);
                    // On the side at 0 the outward direction is the negative axis, so swapping b
                    // and d reverses the winding.
                    if (side == 0)
                        std::swap(b, d);
                    tris.insert(tris.end(), {a, b, c, a, c, d});
                }
    return tris;
}
} // namespace

TEST(Strip, CountAndDestripify)
{
    const UInt16 s16[] = {0, 1, 2, 2, 3};
    const UInt32 s32[] = {0, 1, 2, 2, 3};
    // The windows are (0, 1, 2), (1, 2, 2) and (2, 2, 3); only the first has three different
    // indices.
    EXPECT_EQ(CountTrianglesInStrip(s16, 5), 1);
    EXPECT_EQ(CountTrianglesInStrip(s32, 5), 1);
    EXPECT_EQ(CountTrianglesInStrip(s16, 2), 0);
    EXPECT_EQ(CountTrianglesInStrip(s16, 0), 0);
    EXPECT_EQ(CountTrianglesInStrip(s16, -4), 0);

    const UInt16 quad[] = {0, 1, 2, 3};
    std::vector<UInt32> out = {9, 9, 9};
    Destripify(quad, 4, &out);
    // The existing entries stay in front. The second window (1, 2, 3) has its first two indices
    // swapped to (2, 1, 3), because winding alternates along a strip.
    EXPECT_EQ(out, (std::vector<UInt32>{9, 9, 9, 0, 1, 2, 2, 1, 3}));
    EXPECT_GE(out.capacity(), 3u + 12u);

    // A negative length appends nothing and leaves the nine earlier entries in place.
    Destripify(quad, -1, &out);
    EXPECT_EQ(out.size(), 9u);
}

TEST(Strip, StripifySmallMeshes)
{
    std::vector<UInt32> out;
    const std::vector<UInt32> quad = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(Stripify(quad.data(), int(quad.size()), &out));
    // The output is sized exactly, with no spare capacity.
    EXPECT_EQ(out.capacity(), out.size());
    EXPECT_EQ(TrianglesOfStrip(out), CanonicalList(quad));

    // No shared edge: joined by degenerate triangles.
    const std::vector<UInt32> apart = {0, 1, 2, 3, 4, 5};
    ASSERT_TRUE(Stripify(apart.data(), 6, &out));
    // Six indices hold the two triangles; the extra ones are the repeats that bridge them.
    EXPECT_GT(out.size(), 6u);
    EXPECT_EQ(TrianglesOfStrip(out), CanonicalList(apart));
    // The bridging triangles repeat an index and are not counted, so two remain.
    EXPECT_EQ(CountTrianglesInStrip(out.data(), int(out.size())), 2);

    // Three triangles on one edge: refused, output untouched.
    const std::vector<UInt32> fan = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    // The old contents serve as a marker that a refused mesh writes nothing.
    out = {7, 7};
    EXPECT_FALSE(Stripify(fan.data(), 9, &out));
    EXPECT_EQ(out, (std::vector<UInt32>{7, 7}));
    EXPECT_FALSE(Stripify(fan.data(), -3, &out));

    // No face: one empty strip.
    out = {1, 2, 3};
    // Two indices do not make a whole face, so this counts as an empty mesh and succeeds, unlike
    // the negative count above.
    EXPECT_TRUE(Stripify(quad.data(), 2, &out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(Stripify(nullptr, 0, &out));
    EXPECT_TRUE(out.empty());

    // Degenerate input triangles describe nothing and cannot derail the walk.
    const std::vector<UInt32> withDegenerate = {0, 1, 2, 3, 3, 4, 2, 1, 3};
    ASSERT_TRUE(Stripify(withDegenerate.data(), 9, &out));
    for (UInt32 i : out)
        EXPECT_LE(i, 4u);
    // The triangle (3, 3, 4) vanishes, while its two neighbours in the list survive with their
    // winding.
    EXPECT_EQ(TrianglesOfStrip(out), CanonicalList({0, 1, 2, 2, 1, 3}));
}

TEST(Strip, RandomMeshesKeepTrianglesAndWinding)
{
    // The fixed seed makes runs repeatable with one standard library; std::shuffle and the real
    // distribution may give other meshes with another.
    std::mt19937 rng(1234);
    for (int iteration = 0; iteration < 60; ++iteration)
    {
        const int w = 1 + int(rng() % 30), h = 1 + int(rng() % 30);
        // The chance of a hole is 0, 0.15, 0.3 or 0.45. A small grid can lose every quad, so an
        // empty mesh must also be accepted.
        const std::vector<UInt32> mesh = RandomGridMesh(rng, w, h, (rng() % 4) * 0.15);
        std::vector<UInt32> strip;
        ASSERT_TRUE(Stripify(mesh.data(), int(mesh.size()), &strip)) << iteration;
        ASSERT_EQ(TrianglesOfStrip(strip), CanonicalList(mesh)) << iteration << " " << w << "x" << h;
    }
    // Cubes have no border, so every edge is shared by exactly two triangles.
    for (int n = 1; n <= 6; ++n)
    {
        const std::vector<UInt32> cube = CubeMesh(n);
        std::vector<UInt32> strip;
        ASSERT_TRUE(Stripify(cube.data(), int(cube.size()), &strip));
        ASSERT_EQ(TrianglesOfStrip(strip), CanonicalList(cube)) << n;
    }
}

TEST(Strip, StripsOfAGridAreLong)
{
    // A regular grid strips into few runs: far fewer indices than the triangle list.
    std::vector<UInt32> mesh;
    const int w = 40, h = 40;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const UInt32 a = UInt32(y * (w + 1) + x), b = a + 1, c = a + UInt32(w + 1), d = c + 1;
            mesh.insert(mesh.end(), {a, b, c, b, d, c});
        }
    std::vector<UInt32> strip;
    ASSERT_TRUE(Stripify(mesh.data(), int(mesh.size()), &strip));
    // 3200 triangles: none may be lost or doubled to make the strip shorter.
    EXPECT_EQ(CountTrianglesInStrip(strip.data(), int(strip.size())), 2 * w * h);
    // The list has 9600 indices, so the limit is 4800. A single unbroken strip would need 3202,
    // which leaves room for some joins.
    EXPECT_LT(strip.size(), mesh.size() / 2);
}

TEST(Strip, StriperSeparateStripsAndWords)
{
    // Two separate quads, strips not joined, 16-bit runs.
    const UInt16 faces[] = {0, 1, 2, 2, 1, 3, 10, 11, 12, 12, 11, 13};
    STRIPERCREATE create;
    create.NbFaces = 4;
    create.WFaces = faces;
    // This setting decides the element type of the result; the cast of StripRuns to 16-bit values
    // below depends on it.
    create.AskForWords = true;
    create.OneSided = true;
    create.ConnectivityOrder = false;
    create.ConnectAllStrips = false;
    Striper striper;
    ASSERT_TRUE(striper.Init(create));
    STRIPERRESULT result;
    ASSERT_TRUE(striper.Compute(result));
    // The quads share no vertex, so each forms its own strip when joining is off.
    ASSERT_EQ(result.NbStrips, 2u);
    const UInt16* runs = static_cast<const UInt16*>(result.StripRuns);
    std::vector<UInt32> list;
    size_t offset = 0;
    for (UInt32 k = 0; k < result.NbStrips; ++k)
    {
        // The runs lie end to end, and the lengths give the start of each. Expanding them one at a
        // time restarts the alternating winding at every run.
        Destripify(runs + offset, int(result.StripLengths[k]), &list);
        offset += result.StripLengths[k];
    }
    EXPECT_EQ(CanonicalList(list), CanonicalList({0, 1, 2, 2, 1, 3, 10, 11, 12, 12, 11, 13}));

    // Compute without a successful Init fails.
    Striper empty;
    EXPECT_FALSE(empty.Compute(result));
}

TEST(Adjacency, LinksNameTheNeighbourAndItsEdge)
{
    const UInt32 faces[] = {0, 1, 2, 2, 1, 3, 5, 6, 7};
    Krelo::Adjacencies adj;
    ASSERT_TRUE(adj.Init(nullptr, faces, 3));
    const Krelo::AdjTriangle& f0 = adj.m_Faces[0];
    const Krelo::AdjTriangle& f1 = adj.m_Faces[1];
    // Shared edge (1, 2): edge 2 of face 0, edge 0 of face 1.
    EXPECT_EQ(f0.FindEdge(2, 1), 2);
    // The order of the two vertices does not matter: the edge is stored as (2, 1) in face 1 and as
    // (1, 2) in face 0.
    EXPECT_EQ(f1.FindEdge(1, 2), 0);
    // A link keeps the neighbour's face number in the low bits and the neighbour's edge number in
    // the top two. Face 0 therefore names face 1 with edge 0, and face 1 names face 0 with edge 2.
    EXPECT_EQ(f0.ATri[2], 1u | (0u << 30));
    EXPECT_EQ(f1.ATri[0], 0u | (2u << 30));
    EXPECT_EQ(f0.ATri[0], Krelo::kNoAdjacency);
    EXPECT_EQ(adj.m_Faces[2].ATri[1], Krelo::kNoAdjacency);
    EXPECT_EQ(f0.OppositeVertex(1, 2), 0u);
    EXPECT_EQ(f1.OppositeVertex(3, 2), 1u);
    // Vertex 3 is not in face 0, so there is no such edge; the lookup reports a marker value
    // instead of a vertex.
    EXPECT_EQ(f0.OppositeVertex(0, 3), Krelo::kNoAdjacency);
    EXPECT_EQ(f0.FindEdge(0, 3), 0xFF);
    EXPECT_TRUE(adj.m_Edges.empty()); // edge records released

    const UInt32 fan[] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    // Three faces meet on edge 0-1, but a link can name only one neighbour.
    EXPECT_FALSE(adj.Init(nullptr, fan, 3));
}

TEST(RadixSort, RanksAndCoherence)
{
    RadixSorter sorter;
    const UInt32 values[] = {3, 1, 2};
    const UInt32* ranks = sorter.Sort(values, 3).GetRanks();
    // Ranks are input positions in ascending order of value: 1 is at position 1, 2 at position 2
    // and 3 at position 0.
    EXPECT_EQ(std::vector<UInt32>(ranks, ranks + 3), (std::vector<UInt32>{1, 2, 0}));
    // Sorting the same values again keeps the ranks.
    ranks = sorter.Sort(values, 3).GetRanks();
    EXPECT_EQ(std::vector<UInt32>(ranks, ranks + 3), (std::vector<UInt32>{1, 2, 0}));

    // The same bits are -1 when signed and the largest value when unsigned, so the flag alone
    // reverses the order.
    const UInt32 signedValues[] = {UInt32(-1), 1};
    RadixSorter s2;
    ranks = s2.Sort(signedValues, 2, true).GetRanks();
    EXPECT_EQ(ranks[0], 0u);
    EXPECT_EQ(ranks[1], 1u);
    RadixSorter s3;
    ranks = s3.Sort(signedValues, 2, false).GetRanks();
    EXPECT_EQ(ranks[0], 1u);
    EXPECT_EQ(ranks[1], 0u);

    // Fewer values than the previous call: ranks restart, never pointing past the input.
    const UInt32 two[] = {9, 4};
    // The sorter still holds ranks for three values here; a leftover rank of 2 would lie outside
    // this input.
    ranks = sorter.Sort(two, 2).GetRanks();
    EXPECT_EQ(ranks[0], 1u);
    EXPECT_EQ(ranks[1], 0u);

    sorter.Sort(values, 0); // nothing to do
}

TEST(RadixSort, MatchesStableSortOnRandomKeys)
{
    std::mt19937 rng(99);
    for (int round = 0; round < 8; ++round)
    {
        const size_t n = 1 + rng() % 5000;
        std::vector<UInt32> keys(n);
        // Odd rounds use full 32-bit keys. Even rounds use 0 to 49 shifted by 0 or 16 bits, so a
        // single byte varies and there are many ties.
        for (UInt32& k : keys)
        {
            // Mix narrow and wide keys so that some passes are skipped.
            k = round % 2 ? UInt32(rng()) : UInt32(rng() % 50) << (8 * (round % 4));
        }
        for (int sign = 0; sign < 2; ++sign)
        {
            RadixSorter sorter;
            const UInt32* ranks = sorter.Sort(keys.data(), UInt32(n), sign == 1).GetRanks();
            std::vector<UInt32> expected(n);
            for (size_t i = 0; i < n; ++i)
                expected[i] = UInt32(i);
            // The reference has to be a stable sort: ranks of equal keys are compared too, and
            // they must stay in input order.
            std::stable_sort(expected.begin(), expected.end(), [&](UInt32 a, UInt32 b) {
                return sign ? SInt32(keys[a]) < SInt32(keys[b]) : keys[a] < keys[b];
            });
            ASSERT_EQ(std::vector<UInt32>(ranks, ranks + n), expected) << round << " " << sign;
        }
    }

    // Multi-key sorting: sort by the minor key, then the major key.
    std::vector<UInt32> major(1000), minor(1000);
    for (size_t i = 0; i < 1000; ++i)
    {
        major[i] = rng() % 10;
        minor[i] = rng() % 100;
    }
    RadixSorter sorter;
    // The second sort starts from the ranks of the first and keeps the order of equal keys, so
    // minor order survives within each major value. Swapping the calls would make the minor key
    // dominate.
    const UInt32* ranks = sorter.Sort(minor.data(), 1000).Sort(major.data(), 1000).GetRanks();
    for (size_t i = 1; i < 1000; ++i)
    {
        const UInt32 a = ranks[i - 1], b = ranks[i];
        ASSERT_TRUE(major[a] < major[b] || (major[a] == major[b] && minor[a] <= minor[b]));
    }
}

TEST(CustomArray, StoresAndCollapses)
{
    CustomArray a(4096);
    a.Store(UInt32(1)).StoreBit(true);
    const UInt8* bytes = static_cast<const UInt8*>(a.Collapse());
    // Four bytes for the integer and one for the single bit, which takes up a whole byte once
    // collapsed.
    ASSERT_EQ(a.GetSize(), 5u);
    const UInt32 one = 1;
    EXPECT_EQ(std::memcmp(bytes, &one, 4), 0);
    EXPECT_EQ(bytes[4], 0x80);

    // Bits fill from the top; a Store completes a pending byte with zeros.
    CustomArray b(16);
    // The eight bits read 10110001 from the top down, which is 0xB1.
    for (bool bit : {true, false, true, true, false, false, false, true})
        b.StoreBit(bit);
    // The ninth bit opens a second byte, which is padded to 0x80 before the two-byte value
    // follows, making four bytes in total.
    b.StoreBit(true).Store(UInt16(0x0102));
    const UInt8* bb = static_cast<const UInt8*>(b.Collapse());
    ASSERT_EQ(b.GetSize(), 4u);
    EXPECT_EQ(bb[0], 0xB1);
    EXPECT_EQ(bb[1], 0x80);
    UInt16 w;
    // Copying the bytes avoids reading a UInt16 through a byte pointer, which need not be suitably
    // aligned.
    std::memcpy(&w, bb + 2, 2);
    EXPECT_EQ(w, 0x0102);

    // Growth over many blocks keeps every item in order.
    CustomArray c(8);
    for (UInt32 i = 0; i < 10000; ++i)
        c.Store(i);
    const UInt32* values = static_cast<const UInt32*>(c.Collapse());
    for (UInt32 i = 0; i < 10000; ++i)
        ASSERT_EQ(values[i], i);
    std::vector<UInt32> target(10000);
    // Collapsing again into a caller's buffer returns that buffer with the full contents, so the
    // first call did not use them up. The buffer must hold all 10000 values.
    EXPECT_EQ(c.Collapse(target.data()), target.data());
    EXPECT_EQ(target[9999], 9999u);

    CustomArray empty(4096);
    // With nothing stored there is no block to return, so callers must expect null.
    EXPECT_EQ(empty.Collapse(), nullptr);
}
