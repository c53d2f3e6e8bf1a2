// Mip chains, border padding and compressed block copies.

#include "Runtime/Graphics/Image/ImageOperations.h"

#include <algorithm>
#include <cstring>

// Works on image memory in place or between two buffers: builds mip chains, stretches the used
// part of an image over its unused border, and copies compressed levels of different sizes.
// CreateMipMap expects one buffer with room for the whole chain, since each level is scaled from
// the one before it and written directly after it. A side stops shrinking at 1, so 8 x 2 goes to 4
// x 1, 2 x 1 and 1 x 1. The compressed copies never decode; they move whole blocks, or plain bytes
// for PVRTC.
void CreateMipMap(UInt8* data, int width, int height, int depth, TextureFormat format)
{
    int bpp = GetBytesFromTextureFormat(format);
    if (data == nullptr || width < 1 || height < 1 || depth < 1 || !IsValidImageFormat(format))
        return;
    int levels = CalculateMipMapCount3D(width, height, depth);
    for (int level = 1; level < levels; level++)
    {
        int nextWidth = std::max(width / 2, 1);
        int nextHeight = std::max(height / 2, 1);
        UInt8* next = data + static_cast<SInt64>(width) * height * depth * bpp;
        ImageReference source(width, height, width * bpp, format, data);
        ImageReference target(nextWidth, nextHeight, nextWidth * bpp, format, next);
        target.BlitImage(source, ImageReference::BLIT_BILINEAR_SCALE);
        data = next;
        width = nextWidth;
        height = nextHeight;
    }
}

void PadImageBorder(ImageReference& image, int usedWidth, int usedHeight)
{
    int bpp = GetBytesFromTextureFormat(image.GetFormat());
    int width = image.GetWidth(), height = image.GetHeight();
    if (image.GetImageData() == nullptr || bpp < 1 || bpp > 4 || usedWidth < 1 || usedHeight < 1)
        return;
    usedWidth = std::min(usedWidth, width);
    usedHeight = std::min(usedHeight, height);
    for (int y = 0; y < usedHeight; y++)
    {
        // The last used pixel repeats to the row's end: copy it once, then double the filled run.
        UInt8* row = image.GetRowPtr(y);
        UInt8* fill = row + static_cast<size_t>(usedWidth) * bpp;
        size_t const total = static_cast<size_t>(width - usedWidth) * bpp;
        if (total == 0)
            continue;
        std::memcpy(fill, fill - bpp, static_cast<size_t>(bpp));
        // Each pass copies no more than is already filled, so source and target never overlap.
        // Five missing pixels of 4 bytes fill up as 4, 8, 16 and then 20 bytes.
        for (size_t done = bpp; done < total;)
        {
            size_t const step = std::min(done, total - done);
            std::memcpy(fill + done, fill, step);
            done += step;
        }
    }
    // This row was already padded to full width by the loop above, so copying it whole also fills
    // the corner beyond both used sides.
    UInt8 const* top = image.GetRowPtr(usedHeight - 1);
    for (int y = usedHeight; y < height; y++)
        std::memcpy(image.GetRowPtr(y), top, static_cast<size_t>(width) * bpp);
}

namespace
{
SInt64 BlockCount(int size)
{
    // Rounds up to whole blocks, so 5 texels need 2; a negative size counts as 0. Widening to 64
    // bits first keeps the addition from overflowing.
    return (std::max<SInt64>(size, 0) + 3) / 4;
}
} // namespace

void BlitCopyCompressedImage(TextureFormat format, UInt8 const* source, int sourceWidth, int sourceHeight,
                             UInt8* destination, int destinationWidth, int destinationHeight, bool pad)
{
    if (source == nullptr || destination == nullptr)
        return;
    // PVRTC levels are not rows of 4x4 blocks: the bytes both levels hold are copied as they lie, and
    // never more than the destination level holds.
    if (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4)
    {
        SInt64 const sourceBytes = CalculateImageSize(sourceWidth, sourceHeight, format);
        SInt64 const destinationBytes = CalculateImageSize(destinationWidth, destinationHeight, format);
        SInt64 const copied = std::min(sourceBytes, destinationBytes);
        std::memcpy(destination, source, static_cast<size_t>(copied));
        if (pad)
            std::memset(destination + copied, 0, static_cast<size_t>(destinationBytes - copied));
        return;
    }
    SInt64 blockBytes = format == kTexFormatDXT1 ? 8 : 16;
    SInt64 sourceRow = BlockCount(sourceWidth) * blockBytes;
    SInt64 destinationRow = BlockCount(destinationWidth) * blockBytes;
    // Only the blocks both levels share are copied. An 8 x 8 DXT1 level going into a 16 x 16 one
    // fills 16 of 32 bytes in 2 of 4 block rows; pad zeroes the rest, and without it those bytes
    // keep their old content.
    SInt64 rowBytes = std::min(sourceRow, destinationRow);
    SInt64 rows = std::min(BlockCount(sourceHeight), BlockCount(destinationHeight));
    for (SInt64 y = 0; y < rows; y++)
    {
        UInt8* to = destination + y * destinationRow;
        std::memcpy(to, source + y * sourceRow, static_cast<size_t>(rowBytes));
        if (pad)
            std::memset(to + rowBytes, 0, static_cast<size_t>(destinationRow - rowBytes));
    }
    if (pad && BlockCount(destinationHeight) > rows)
        std::memset(destination + rows * destinationRow, 0,
                    static_cast<size_t>((BlockCount(destinationHeight) - rows) * destinationRow));
}

void BlitCopyCompressedDXT1ToDXT5(UInt8 const* source, int sourceWidth, int sourceHeight, UInt8* destination,
                                  int destinationWidth, int destinationHeight)
{
    if (source == nullptr || destination == nullptr)
        return;
    SInt64 columns = std::min(BlockCount(sourceWidth), BlockCount(destinationWidth));
    SInt64 rows = std::min(BlockCount(sourceHeight), BlockCount(destinationHeight));
    SInt64 destinationRow = BlockCount(destinationWidth) * 16;
    SInt64 sourceRow = BlockCount(sourceWidth) * 8;
    for (SInt64 y = 0; y < rows; y++)
        for (SInt64 x = 0; x < columns; x++)
        {
            UInt8* to = destination + y * destinationRow + x * 16;
            // Eight 0xFF bytes make an opaque DXT5 alpha block: the end points are equal, which
            // selects the palette with fixed 0 and 255, and every index is 7, the 255 entry. The
            // DXT1 colour block follows unchanged. Destination blocks outside the shared area are
            // not touched.
            std::memset(to, 0xFF, 8);
            std::memcpy(to + 8, source + y * sourceRow + x * 8, 8);
        }
}
