// Atlas layout: the node tree's splits, trial sizes, compression modes, padding, halving and failure.

#include "Runtime/Graphics/Image/TextureAtlasLayout.h"
#include "Runtime/Graphics/Image/TextureAtlasNode.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
TextureAtlasInput Argb(int w, int h) { return {w, h, kTexFormatARGB32, false}; }

// Every placement lies inside the atlas and overlaps no other.
void ExpectDisjoint(TextureAtlasLayout const& layout)
{
    auto const& ps = layout.placements;
    for (size_t i = 0; i < ps.size(); ++i)
    {
        EXPECT_GE(ps[i].node.x, 0);
        EXPECT_GE(ps[i].node.y, 0);
        EXPECT_LE(ps[i].node.x + ps[i].width, layout.width);
        EXPECT_LE(ps[i].node.y + ps[i].height, layout.height);
        for (size_t j = i + 1; j < ps.size(); ++j)
        {
            bool apart = ps[i].node.x + ps[i].width <= ps[j].node.x ||
                         ps[j].node.x + ps[j].width <= ps[i].node.x ||
                         ps[i].node.y + ps[i].height <= ps[j].node.y ||
                         ps[j].node.y + ps[j].height <= ps[i].node.y;
            EXPECT_TRUE(apart) << "placements " << i << " and " << j << " at " << ps[i].node.x << "," << ps[i].node.y << " " << ps[i].width << "x" << ps[i].height << " / " << ps[j].node.x << "," << ps[j].node.y << " " << ps[j].width << "x" << ps[j].height;
        }
    }
}
} // namespace

TEST(TextureAtlasNode, SplitsAlongTheLargerSlack)
{
    TextureAtlas::Node root(Rectf(0, 0, 64, 32));
    TextureAtlas::Node* a = root.Insert(10, 30, 0, false);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(Rectf(0, 0, 10, 32), root.GetFirst()->GetRect());
    EXPECT_EQ(Rectf(10, 0, 54, 32), root.GetSecond()->GetRect());
    EXPECT_EQ(Rectf(0, 0, 10, 30), a->GetRect());
    EXPECT_TRUE(a->IsTaken());
    // The same size again goes to the second part; a leaf too small gives none.
    EXPECT_EQ(Rectf(10, 0, 10, 30), root.Insert(10, 30, 0, false)->GetRect());
    EXPECT_EQ(nullptr, root.Insert(100, 1, 0, false));
    root.Reset();
    EXPECT_EQ(nullptr, root.GetFirst());
    EXPECT_FALSE(root.IsTaken());
    // A slack of at most twice the padding takes the leaf whole.
    TextureAtlas::Node padded(Rectf(0, 0, 14, 14));
    EXPECT_EQ(&padded, padded.Insert(10, 10, 2, false));
    EXPECT_EQ(nullptr, padded.Insert(1, 1, 0, false));
}

TEST(TextureAtlasNode, MultipleOf4KeepsSplitOffsetsOnBlocks)
{
    TextureAtlas::Node root(Rectf(0, 0, 64, 64));
    int const sizes[][2] = {{6, 6}, {10, 3}, {5, 13}, {7, 7}, {3, 9}, {9, 2}};
    for (auto const& s : sizes)
        ASSERT_NE(nullptr, root.Insert(s[0], s[1], 1, true));
    // Walk the tree: every second child starts a multiple of 4 from its parent.
    std::vector<TextureAtlas::Node const*> stack = {&root};
    int splits = 0;
    while (!stack.empty())
    {
        TextureAtlas::Node const* n = stack.back();
        stack.pop_back();
        if (!n->GetFirst())
            continue;
        ++splits;
        float dx = n->GetSecond()->GetRect().x - n->GetRect().x, dy = n->GetSecond()->GetRect().y - n->GetRect().y;
        EXPECT_EQ(0, int(dx) % 4);
        EXPECT_EQ(0, int(dy) % 4);
        stack.push_back(n->GetFirst());
        stack.push_back(n->GetSecond());
    }
    EXPECT_GT(splits, 6);
}

TEST(TextureAtlasLayout, FourQuarters)
{
    TextureAtlasLayout layout;
    ASSERT_TRUE(LayoutTextureAtlas({Argb(64, 64), Argb(64, 64), Argb(64, 64), Argb(64, 64)}, 1024, 0, layout));
    EXPECT_EQ(128, layout.width);
    EXPECT_EQ(128, layout.height);
    Rectf const want[] = {{0, 0, .5f, .5f}, {.5f, 0, .5f, .5f}, {0, .5f, .5f, .5f}, {.5f, .5f, .5f, .5f}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(want[i], layout.placements[i].uv) << i;
}

// 300 x 10 above a maximum of 256 is halved to 150 x 10 and tried at 64x32, 64x64, 64x128,
// 128x128, 128x256 and 256x256; a maximum that is not a power of two counts as the one below.
TEST(TextureAtlasLayout, HalvesInputsAboveTheMaximum)
{
    for (int maximum : {256, 300})
    {
        TextureAtlasLayout layout;
        ASSERT_TRUE(LayoutTextureAtlas({Argb(300, 10)}, maximum, 0, layout));
        EXPECT_EQ(256, layout.width);
        EXPECT_EQ(256, layout.height);
        EXPECT_EQ(150, layout.placements[0].width);
        EXPECT_EQ(10, layout.placements[0].height);
        EXPECT_EQ(Rectf(0, 0, 150.f / 256, 10.f / 256), layout.placements[0].uv);
        EXPECT_EQ(kTexFormatARGB32, layout.atlasFormat);
    }
}

TEST(TextureAtlasLayout, ModeFollowsTheInputs)
{
    struct Case { char const* name; std::vector<TextureAtlasInput> inputs; TextureFormat atlas; bool mips; };
    Case const cases[] = {
        {"dxt1 twice", {{16, 16, kTexFormatDXT1, false}, {8, 8, kTexFormatDXT1, false}}, kTexFormatDXT1, false},
        {"dxt1 then dxt5", {{16, 16, kTexFormatDXT1, false}, {8, 8, kTexFormatDXT5, false}}, kTexFormatDXT5, false},
        {"dxt5 then dxt1", {{16, 16, kTexFormatDXT5, false}, {8, 8, kTexFormatDXT1, false}}, kTexFormatDXT5, false},
        {"dxt3 anywhere", {{16, 16, kTexFormatDXT1, false}, {8, 8, kTexFormatDXT3, false}}, kTexFormatARGB32, false},
        {"uncompressed", {{16, 16, kTexFormatDXT5, false}, {8, 8, kTexFormatRGBA32, false}}, kTexFormatARGB32, false},
        {"pvrtc decoded", {{16, 16, kTexFormatDXT1, false}, {8, 8, kTexFormatPVRTC_RGB4, false}}, kTexFormatARGB32, false},
        {"mips on all", {{16, 16, kTexFormatDXT1, true}, {8, 8, kTexFormatDXT1, true}}, kTexFormatDXT1, true},
        {"mips mixed", {{16, 16, kTexFormatDXT1, true}, {8, 8, kTexFormatDXT1, false}}, kTexFormatARGB32, true},
        {"dxt halved", {{64, 16, kTexFormatDXT1, false}}, kTexFormatARGB32, false},
    };
    for (Case const& c : cases)
    {
        TextureAtlasLayout layout;
        ASSERT_TRUE(LayoutTextureAtlas(c.inputs, 32, 0, layout)) << c.name;
        EXPECT_EQ(c.atlas, layout.atlasFormat) << c.name;
        EXPECT_EQ(c.mips, layout.anyMipMaps) << c.name;
        if (layout.atlasFormat != kTexFormatARGB32)
            for (auto const& p : layout.placements)
            {
                EXPECT_EQ(0, int(p.node.x) % 4) << c.name;
                EXPECT_EQ(0, int(p.node.y) % 4) << c.name;
            }
    }
}

TEST(TextureAtlasLayout, PaddingAndMixedSizesNeverOverlap)
{
    // Two 30 x 30 with padding 2: each gets a 32 x 32 leaf of a 64 x 32 atlas.
    TextureAtlasLayout two;
    ASSERT_TRUE(LayoutTextureAtlas({Argb(30, 30), Argb(30, 30)}, 64, 2, two));
    EXPECT_EQ(64, two.width);
    EXPECT_EQ(32, two.height);
    EXPECT_EQ(Rectf(0, 0, 30.f / 64, 30.f / 32), two.placements[0].uv);
    EXPECT_EQ(Rectf(.5f, 0, 30.f / 64, 30.f / 32), two.placements[1].uv);

    std::mt19937 random(7);
    for (int padding : {0, 1, 3})
    {
        std::vector<TextureAtlasInput> inputs;
        for (int i = 0; i < 64; ++i)
            inputs.push_back(Argb(1 + int(random() % 60), 1 + int(random() % 60)));
        TextureAtlasLayout layout;
        ASSERT_TRUE(LayoutTextureAtlas(inputs, 2048, padding, layout));
        EXPECT_LE(layout.width, 2048);
        ExpectDisjoint(layout);
        // Sorted by decreasing area.
        for (size_t i = 1; i < layout.order.size(); ++i)
        {
            auto const& a = inputs[layout.order[i - 1]];
            auto const& b = inputs[layout.order[i]];
            EXPECT_GE(a.width * a.height, b.width * b.height);
        }
    }
}

// Inputs that cannot fit are halved down to 4 pixels a side; when even that fails, layout gives
// up after 100 halving steps instead of looping.
TEST(TextureAtlasLayout, ShrinksThenGivesUp)
{
    TextureAtlasLayout layout;
    ASSERT_TRUE(LayoutTextureAtlas({Argb(64, 64), Argb(64, 64), Argb(64, 64), Argb(64, 64)}, 64, 0, layout));
    EXPECT_EQ(64, layout.width);
    EXPECT_EQ(32, layout.placements[0].width);
    ExpectDisjoint(layout);

    std::vector<TextureAtlasInput> five(5, Argb(4, 4));
    EXPECT_FALSE(LayoutTextureAtlas(five, 8, 0, layout));
    EXPECT_FALSE(LayoutTextureAtlas({Argb(4, 4), Argb(4, 4)}, 8, 4, layout));
    // Halving stops at 4 pixels: an 8 x 8 maximum takes a huge input as 8 x 8.
    ASSERT_TRUE(LayoutTextureAtlas({Argb(1 << 20, 1 << 20)}, 4, 0, layout));
    EXPECT_EQ(8, layout.width);
    EXPECT_EQ(8, layout.placements[0].width);
    // Empty inputs take no room.
    ASSERT_TRUE(LayoutTextureAtlas({Argb(0, 0), Argb(8, 8)}, 64, 0, layout));
    EXPECT_EQ(8, layout.placements[1].width);
}
