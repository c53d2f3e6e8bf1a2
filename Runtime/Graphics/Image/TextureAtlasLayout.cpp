// Atlas layout: sizes and compression mode, trial sizes from the total area, growth and halving.

#include "Runtime/Graphics/Image/TextureAtlasLayout.h"

#include "Runtime/Graphics/Image/TextureAtlasNode.h"

#include <algorithm>
#include <cmath>

namespace
{
// Counts halving rounds only; growing the atlas is already bounded by the maximum.
int const kMaxShrinkSteps = 100;
}

bool LayoutTextureAtlas(std::vector<TextureAtlasInput> const& inputs, int maximumSize, int padding,
                        TextureAtlasLayout& layout)
{
    // A maximum that is not a power of two would let the growth step double past it forever.
    int maximum = int(1u << HighestBit(UInt32(std::max(maximumSize, 8))));
    int const count = int(inputs.size());
    // Negative padding counts as none.
    padding = std::max(padding, 0);

    // Sizes and compression mode. PVRTC blocks cannot be copied into a DXT atlas: such inputs
    // are decoded like any other uncompressed input.
    layout.mode = TextureAtlasLayout::kDXT1;
    bool someMips = false, someWithout = false;
    layout.placements.assign(count, TextureAtlasLayout::Placement());
    for (int i = 0; i < count; ++i)
    {
        TextureAtlasInput const& in = inputs[i];
        int w = std::max(in.width, 0), h = std::max(in.height, 0);
        // Each side is halved on its own, so proportions can change: with a maximum of 1024, 4096
        // × 512 becomes 1024 × 512. A reduced input no longer matches its stored blocks, which
        // rules out block copies and forces the uncompressed mode.
        while (w > maximum && w > 4)
        {
            w >>= 1;
            layout.mode = TextureAtlasLayout::kUncompressed;
        }
        while (h > maximum && h > 4)
        {
            h >>= 1;
            layout.mode = TextureAtlasLayout::kUncompressed;
        }
        layout.placements[i].width = w;
        layout.placements[i].height = h;
        // The mode only moves from DXT1 to DXT5 to uncompressed, never back, so the order of the
        // inputs does not matter. DXT1 inputs can stay in a DXT5 atlas, since their blocks convert
        // by adding an opaque alpha block.
        if (in.format == kTexFormatDXT5)
        {
            if (layout.mode == TextureAtlasLayout::kDXT1)
                layout.mode = TextureAtlasLayout::kDXT5;
        }
        else if (in.format != kTexFormatDXT1)
            layout.mode = TextureAtlasLayout::kUncompressed;
        (in.hasMipMaps ? someMips : someWithout) = true;
    }
    // Inputs with and without mip maps together also rule out a compressed atlas.
    if (someMips && someWithout)
        layout.mode = TextureAtlasLayout::kUncompressed;
    layout.anyMipMaps = someMips;

    auto area = [&](int i) { return SInt64(layout.placements[i].width) * layout.placements[i].height; };
    layout.order.resize(count);
    for (int i = 0; i < count; ++i)
        layout.order[i] = i;
    // Large inputs go first, while the tree still has large free leaves; the stable sort makes
    // ties repeatable.
    std::stable_sort(layout.order.begin(), layout.order.end(), [&](int a, int b) { return area(a) > area(b); });

    // Starting size from the total area (at least one pixel a side).
    SInt64 total = 0;
    for (int i = 0; i < count; ++i)
        total += area(i);
    // The width comes from the square root of the area, the height from what remains. Two 256 ×
    // 256 inputs and one 128 × 128 total 147456: the root 384 gives W = 512, then 147456 / 512 =
    // 288 gives H = 512. The cap of 0x40000000 keeps the rounded value within int.
    SInt64 root = SInt64(std::sqrt(double(total)));
    int W = int(std::min<SInt64>(NextPowerOfTwo(UInt32(std::min<SInt64>(root, 0x40000000))), maximum));
    int H = int(std::min<SInt64>(NextPowerOfTwo(UInt32(std::min<SInt64>(total / W, 0x40000000))), maximum));

    TextureAtlas::Node tree;
    int shrinkSteps = 0;
    for (;;)
    {
        // Every attempt starts from an empty tree, because the root's size or the inputs may have
        // changed. The node rectangles are copied out, so none of them depends on the tree
        // afterwards.
        tree.Reset();
        tree.SetRect(Rectf(0, 0, float(W), float(H)));
        bool placed = true;
        for (int i : layout.order)
        {
            TextureAtlas::Node* node = tree.Insert(layout.placements[i].width, layout.placements[i].height, padding,
                                                   layout.mode != TextureAtlasLayout::kUncompressed);
            // One failure ends the attempt; rectangles stored so far are overwritten by the next
            // one.
            if (node == nullptr)
            {
                placed = false;
                break;
            }
            layout.placements[i].node = node->GetRect();
        }
        if (placed)
            break;

        // The shorter side doubles, the height when both are equal. From 512 × 512 with a maximum
        // of 1024 the sizes go to 512 × 1024, then 1024 × 1024.
        if (W == maximum)
        {
            if (H == W)
            {
                // At full size all inputs shrink together, not just the one that failed, except
                // those with a side of 4 or less. The atlas stays at the maximum from here on, and
                // the next attempt no longer needs offsets that are multiples of 4.
                for (TextureAtlasLayout::Placement& p : layout.placements)
                    if (p.width > 4 && p.height > 4)
                    {
                        p.width >>= 1;
                        p.height >>= 1;
                    }
                layout.mode = TextureAtlasLayout::kUncompressed;
                if (++shrinkSteps >= kMaxShrinkSteps)
                    return false;
            }
            else
                H *= 2;
        }
        else if (H == maximum || W < H)
            W *= 2;
        else
            H *= 2;
    }

    layout.width = W;
    layout.height = H;
    for (TextureAtlasLayout::Placement& p : layout.placements)
    {
        // The rectangle covers the placed size, not the leaf, which may include padding. With x =
        // 64, width 32 and W = 128, uv starts at 0.5 and is 0.25 wide.
        float x = p.node.x, y = p.node.y;
        p.uv = Rectf(x / W, y / H, (x + p.width) / W - x / W, (y + p.height) / H - y / H);
    }
    layout.atlasFormat = layout.mode == TextureAtlasLayout::kDXT1   ? kTexFormatDXT1
                         : layout.mode == TextureAtlasLayout::kDXT5 ? kTexFormatDXT5
                                                                    : kTexFormatARGB32;
    return true;
}
