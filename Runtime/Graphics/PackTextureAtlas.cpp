// Atlas packing: distinct inputs, layout, atlas re-initialisation and filling.

#include "Runtime/Graphics/PackTextureAtlas.h"

#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageOperations.h"
#include "Runtime/Graphics/Image/TextureAtlasLayout.h"
#include "Runtime/Graphics/Texture2D.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace
{
// Packs several textures into one atlas. PackTextureAtlasSimple drops null entries and repeats,
// and PackTextureAtlas computes the layout, re-initialises the atlas and fills its image data in
// memory, either as converted texels or as copied compressed blocks. The filled pixels reach the
// device when UpdateAtlas runs at the end of PackTextureAtlasSimple, so a direct caller of
// PackTextureAtlas must update the atlas itself. UpdateAtlas leaves the mip levels of a compressed
// atlas alone, because they cannot be rebuilt from level 0 and FillCompressed has already written
// them.
void UpdateAtlas(Texture2D& atlas)
{
    if (IsAnyCompressedTextureFormat(atlas.GetTextureFormat()))
        atlas.UpdateImageDataDontTouchMipmap();
    else
        atlas.UpdateImageData();
}

// Mode 0: everything converted into the ARGB32 atlas, scaled where an input was halved.
bool FillUncompressed(Texture2D& atlas, TextureAtlasLayout const& layout, Texture2D* const* textures)
{
    // The reference points into the atlas's own level 0, so every blit below writes straight into
    // its image data.
    ImageReference target;
    if (!atlas.GetWriteImageReference(&target, 0, 0))
        return false;
    target.ClearImage(ColorRGBA32(0, 0, 0, 0));
    for (int i : layout.order)
    {
        TextureAtlasLayout::Placement const& p = layout.placements[i];
        // The clipped area shares the atlas's memory and has the placement's size, so a blit into
        // it cannot spill over a neighbouring place.
        ImageReference area = target.ClipImage(int(p.node.x), int(p.node.y), p.width, p.height);
        ImageReference source;
        if (textures[i]->GetWriteImageReference(&source, 0, 0))
            area.BlitImage(source, ImageReference::BLIT_BILINEAR_SCALE);
        else
        {
            // Compressed inputs give no write reference. ExtractImage decodes them and scales them
            // to the placement's size, which is why a plain copy is enough afterwards.
            Image decoded(p.width, p.height, kTexFormatRGBA32);
            textures[i]->ExtractImage(&decoded, 0);
            area.BlitImage(decoded, ImageReference::BLIT_COPY);
        }
    }
    return true;
}

// Modes 1 and 2: blocks copied level by level while the place stays on block boundaries.
void FillCompressed(Texture2D& atlas, TextureAtlasLayout const& layout, Texture2D* const* textures)
{
    TextureFormat atlasFormat = atlas.GetTextureFormat();
    UInt8* atlasData = atlas.GetRawImageData();
    // Zeroes all levels first, since the loop below may stop before the smallest ones and the gaps
    // between places receive no blocks.
    std::memset(atlasData, 0, size_t(std::max<SInt64>(atlas.GetCompleteImageSize(), 0)) * atlas.GetImageCount());
    int const blockBytes = atlasFormat == kTexFormatDXT1 ? 8 : 16;
    for (int i : layout.order)
    {
        Texture2D& texture = *textures[i];
        TextureAtlasLayout::Placement const& p = layout.placements[i];
        int levels = std::min(texture.CountDataMipmaps(), atlas.CountDataMipmaps());
        int x = int(p.node.x), y = int(p.node.y), nodeW = int(p.node.width), nodeH = int(p.node.height);
        int atlasW = layout.width, atlasH = layout.height;
        int texW = texture.GetDataWidth(), texH = texture.GetDataHeight();
        UInt8* destinationLevel = atlasData;
        UInt8 const* sourceLevel = texture.GetRawImageData();
        for (int level = 0; level < levels; ++level)
        {
            // Offset in 4 × 4 blocks, row by row. In a DXT1 atlas 256 wide, a place at x = 8, y =
            // 16 starts at block 256 * 4 / 4 + 2 = 258, which is byte 2064.
            UInt8* destination = destinationLevel + size_t(blockBytes) * ((size_t(atlasW) * (y / 4)) / 4 + x / 4);
            if (texture.GetTextureFormat() == atlasFormat)
                BlitCopyCompressedImage(atlasFormat, sourceLevel, texW, texH, destination, atlasW, atlasH, false);
            else if (texture.GetTextureFormat() == kTexFormatDXT1 && atlasFormat == kTexFormatDXT5)
                BlitCopyCompressedDXT1ToDXT5(sourceLevel, texW, texH, destination, atlasW, atlasH);
            // Both pointers step over a whole level, each by its own format's size, because a DXT1
            // source has half the bytes of a DXT5 atlas.
            destinationLevel += CalculateImageSize(atlasW, atlasH, atlasFormat);
            sourceLevel += CalculateImageSize(texW, texH, texture.GetTextureFormat());
            x /= 2;
            y /= 2;
            nodeW /= 2;
            nodeH /= 2;
            // Sides stop at 4, since one block is the smallest unit that can be stored or copied.
            atlasW = std::max(atlasW / 2, 4);
            atlasH = std::max(atlasH / 2, 4);
            texW = std::max(texW / 2, 4);
            texH = std::max(texH / 2, 4);
            // A place off the block grid cannot be copied without decoding. With x = 8 the levels
            // go 8, 4, 2, so levels 0 and 1 are copied and the rest stay zero.
            if (x % 4 != 0 || y % 4 != 0 || nodeW < 4 || nodeH < 4)
                break;
        }
    }
}
} // namespace

bool PackTextureAtlas(Texture2D* atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* rects,
                      int padding)
{
    if (atlas == nullptr || count < 0)
        return false;
    std::vector<TextureAtlasInput> inputs;
    for (int i = 0; i < count; ++i)
    {
        // Entries are dereferenced without a test, so the list must hold no null pointers.
        Texture2D const& t = *textures[i];
        inputs.push_back({t.GetDataWidth(), t.GetDataHeight(), t.GetTextureFormat(), t.HasMipMap()});
    }
    TextureAtlasLayout layout;
    if (!LayoutTextureAtlas(inputs, std::max(maximumSize, 8), padding, layout))
        return false;

    // This discards the atlas's old pixels, so it waits until the layout is known to succeed.
    if (!atlas->InitTexture(layout.width, layout.height, layout.atlasFormat, layout.anyMipMaps ? 1 : 0, 1))
        return false;
    if (layout.mode == TextureAtlasLayout::kUncompressed)
    {
        if (!FillUncompressed(*atlas, layout, textures))
            return false;
    }
    else
        FillCompressed(*atlas, layout, textures);

    for (int i = 0; i < count; ++i)
        rects[i] = layout.placements[i].uv;
    return true;
}

bool PackTextureAtlasSimple(Texture2D* atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* rects,
                            int padding)
{
    if (atlas == nullptr || count < 0)
        return false;
    // The device's largest texture, when a device has reported one.
    if (gGraphicsCaps.maxTextureSize > 0)
        maximumSize = std::min(maximumSize, gGraphicsCaps.maxTextureSize);

    // For the input {A, null, B, A}, distinct becomes {A, B} and slot becomes {0, -1, 1, 0}.
    std::vector<Texture2D*> distinct;
    std::vector<int> slot(count, -1);
    std::map<Texture2D*, int> seen;
    for (int i = 0; i < count; ++i)
    {
        if (textures[i] == nullptr)
        {
            rects[i] = Rectf(0, 0, 0, 0);
            continue;
        }
        auto found = seen.find(textures[i]);
        if (found == seen.end())
        {
            found = seen.insert(std::make_pair(textures[i], int(distinct.size()))).first;
            distinct.push_back(textures[i]);
        }
        slot[i] = found->second;
    }
    // With nothing to pack, the atlas keeps its size and pixels and is merely uploaded again.
    if (distinct.empty())
    {
        UpdateAtlas(*atlas);
        return true;
    }

    std::vector<Rectf> packed(distinct.size());
    if (!PackTextureAtlas(atlas, maximumSize, int(distinct.size()), distinct.data(), packed.data(), padding))
        return false;
    for (int i = 0; i < count; ++i)
        if (slot[i] >= 0)
            rects[i] = packed[slot[i]];
    // InitTexture uploaded the atlas before it was filled, so this second upload is what makes the
    // packed pixels visible.
    UpdateAtlas(*atlas);
    return true;
}
