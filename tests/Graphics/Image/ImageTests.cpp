// Texture format numbers and sizes, image references and owned images, mip chains, border padding and
// compressed block copies.

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageOperations.h"

#include <gtest/gtest.h>

#include <vector>

// Pins down the arithmetic and memory layout of texture images, mostly through tables of cases
// with exact expected numbers. The size and offset functions come first, then references that view
// a caller's pixels, images that own theirs, and the operations that fill mip levels, borders and
// compressed blocks. Buffers are often prefilled with a marker value, so that a write in the wrong
// place or a missing write shows up.
TEST(TextureFormat, NumbersAndBytes)
{
    struct Case
    {
        TextureFormat format;
        bool valid, compressed, image;
        // Bytes per pixel. Block-compressed formats give 0 just as invalid numbers do, so 0 alone
        // does not mean that a format is invalid.
        int bytes;
    } cases[] = {
        {0, false, false, false, 0},  {1, true, false, true, 1},    {2, true, false, true, 2},
        {3, true, false, true, 3},    {4, true, false, true, 4},    {5, true, false, true, 4},
        {6, true, false, true, 16},   {7, true, false, true, 2},    {8, true, false, true, 3},
        {9, true, false, false, 2},   {10, true, true, false, 0},   {12, true, true, false, 0},
        {13, false, false, false, 0}, {29, false, false, false, 0}, {30, true, true, false, 0},
        {33, true, true, false, 0},   {34, false, false, false, 0}, {0xFFFFFFFFu, false, false, false, 0},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(c.valid, IsValidTextureFormat(c.format)) << c.format;
        EXPECT_EQ(c.compressed, IsAnyCompressedTextureFormat(c.format)) << c.format;
        EXPECT_EQ(c.image, IsValidImageFormat(c.format)) << c.format;
        EXPECT_EQ(c.bytes, GetBytesFromTextureFormat(c.format)) << c.format;
    }
    // Ten pixels of three bytes: the row is not rounded up to a multiple of four.
    EXPECT_EQ(30, GetRowBytesFromWidthAndFormat(10, kTexFormatRGB24));
}

TEST(TextureFormat, ImageAndMipSizes)
{
    struct Case
    {
        int width, height;
        TextureFormat format;
        // Block formats round each side up to whole blocks: 5 x 5 in format 10 is 2 x 2 blocks of
        // 8 bytes, 32 in all. PVRTC has a minimum size, so 4 x 4 in format 30 still takes 32
        // bytes. Empty or negative sides give 0. The capped PVRTC results fit a pixel count held
        // at the limit and then scaled by 2 or 4 bits per pixel.
        SInt64 bytes;
    } sizes[] = {
        {5, 5, 10, 32},  {4, 4, 10, 8},  {1, 1, 11, 16},  {8, 4, 12, 32},   {4, 4, 30, 32},  {2, 2, 31, 32},
        {4, 4, 32, 32},  {16, 16, 33, 128}, {32, 8, 30, 64}, {3, 5, 3, 45},   {10, 10, 6, 1600}, {0, 7, 4, 0},
        {-3, 7, 4, 0},   {65536, 65536, 4, 17179869184LL},
        // Sides from a file: the size stops at the limit instead of overflowing 64 bits.
        {0x7FFFFFFF, 0x7FFFFFFF, 6, kImageSizeLimit}, {0x7FFFFFFF, 0x7FFFFFFF, 10, kImageSizeLimit},
        {0x7FFFFFFF, 0x7FFFFFFF, 30, kImageSizeLimit / 4}, {0x7FFFFFFF, 0x7FFFFFFF, 33, kImageSizeLimit / 2},
    };
    for (auto const& c : sizes)
        EXPECT_EQ(c.bytes, CalculateImageSize(c.width, c.height, c.format)) << c.width << "x" << c.height << " " << c.format;

    // The offset of a level is the sum of the levels before it: 64 + 16 + 4 = 84. Passing the
    // level count therefore gives the size of the whole chain.
    EXPECT_EQ(84, CalculateMipMapOffset(4, 4, kTexFormatARGB32, 3));
    EXPECT_EQ(64 + 16 + 4 + 4, CalculateMipMapOffset(4, 4, kTexFormatARGB32, 4)); // below 1 × 1 stays 1 × 1
    EXPECT_EQ(0, CalculateMipMapOffset(4, 4, kTexFormatARGB32, 0));
    EXPECT_EQ(32 + 8 + 8, CalculateMipMapOffset(8, 8, kTexFormatDXT1, 3));
    // Levels 0 to 2 take 84 bytes, and the 37 levels from 3 to 39 add one 4-byte pixel each.
    EXPECT_EQ(84 + 37 * 4, CalculateMipMapOffset(4, 4, kTexFormatARGB32, 40)); // shifts above 31 count as 31
    EXPECT_EQ(kImageSizeLimit, CalculateMipMapOffset(0x7FFFFFFF, 0x40000000, kTexFormatARGBFloat, 32));

    EXPECT_EQ(9, CalculateMipMapCount3D(256, 64, 1));
    // The largest side decides, halved and rounded down until it reaches 1: 100, 50, 25, 12, 6, 3,
    // 1 makes seven levels.
    EXPECT_EQ(7, CalculateMipMapCount3D(100, 100, 1));
    EXPECT_EQ(1, CalculateMipMapCount3D(1, 1, 1));
    EXPECT_EQ(6, CalculateMipMapCount3D(1, 1, 32));
    EXPECT_EQ(11, CalculateMipMapCount3D(1024, 1, 1));
}

TEST(ImageReference, DataOnlyForImageFormatsAndSizes)
{
    UInt8 pixels[64] = {};
    struct Case
    {
        int width, height;
        TextureFormat format;
        void* data;
        // Format 9 is a valid texture format but not an image format, so a reference refuses it
        // just as it refuses compressed format 10.
        bool hasData;
    } cases[] = {
        {2, 2, 4, pixels, true},  {2, 2, 9, pixels, false},  {2, 2, 10, pixels, false}, {2, 2, 8, pixels, true},
        {0, 2, 4, pixels, false}, {2, -1, 4, pixels, false}, {2, 2, 4, nullptr, false},  {2, 2, 0, pixels, false},
    };
    for (Case const& c : cases)
    {
        ImageReference ref(c.width, c.height, c.width * 4, c.format, c.data);
        EXPECT_EQ(c.hasData, ref.GetImageData() != nullptr) << c.width << " " << c.format;
    }
    // Operations on a reference without data do nothing.
    ImageReference none(2, 2, 8, 10, pixels);
    // No component is 0, so a write of the colour in any channel order would change the first byte
    // checked below.
    none.ClearImage(ColorRGBA32(1, 2, 3, 4));
    none.FlipImageY();
    EXPECT_EQ(0, pixels[0]);
}

TEST(ImageReference, ClipsToTheImage)
{
    std::vector<UInt8> pixels(300);
    ImageReference ref(10, 10, 30, kTexFormatRGB24, pixels.data());
    struct Case
    {
        int x, y, width, height;
        int outWidth, outHeight;
        std::ptrdiff_t offset; // -1: no data
    } cases[] = {
        {8, 8, 5, 5, 2, 2, 8 * 30 + 8 * 3},
        {12, 0, 5, 5, 0, 5, -1},
        {0, 0, 10, 10, 10, 10, 0},
        {-5, -5, 8, 8, 8, 8, 0}, // the position clamps to 0, the size stays
        {3, 4, 0x7FFFFFFF, 0x7FFFFFFF, 7, 6, 4 * 30 + 3 * 3},
        {3, 4, -1, 2, 0, 2, -1},
    };
    for (Case const& c : cases)
    {
        // The size is cut to what remains after the position: from (8, 8), 5 x 5 becomes 2 x 2. An
        // x of 12 clamps to 10, leaving no width and hence no data. The huge sizes would overflow
        // if the position were added to them before comparing.
        ImageReference clip = ref.ClipImage(c.x, c.y, c.width, c.height);
        EXPECT_EQ(c.outWidth, clip.GetWidth()) << c.x << "," << c.y;
        EXPECT_EQ(c.outHeight, clip.GetHeight()) << c.x << "," << c.y;
        if (c.offset < 0)
            EXPECT_EQ(nullptr, clip.GetImageData());
        else
        {
            EXPECT_EQ(pixels.data() + c.offset, clip.GetImageData());
            // A clip is a view into the parent's pixels, so it keeps the parent's row stride
            // instead of one computed from its own width.
            EXPECT_EQ(30, clip.GetRowBytes());
        }
    }
    ImageReference empty;
    EXPECT_EQ(nullptr, empty.ClipImage(0, 0, 1, 1).GetImageData());
}

TEST(Image, OwnsPixelsAndReformats)
{
    Image image(3, 2, kTexFormatRGBA32);
    ASSERT_NE(nullptr, image.GetImageData());
    EXPECT_EQ(12, image.GetRowBytes());
    image.ClearImage(ColorRGBA32(10, 20, 30, 40));
    // With the size unchanged, the pixels survive and only their byte order changes: 10, 20, 30,
    // 40 becomes 40, 10, 20, 30.
    image.ReformatImage(3, 2, kTexFormatARGB32);
    EXPECT_EQ(kTexFormatARGB32, image.GetFormat());
    // Fetched after the reformat, since an earlier pointer could refer to the replaced storage.
    UInt8 const* p = image.GetImageData();
    EXPECT_EQ((std::vector<UInt8>{40, 10, 20, 30}), std::vector<UInt8>(p, p + 4));
    image.ReformatImage(6, 4, kTexFormatARGB32, ImageReference::BLIT_SCALE);
    EXPECT_EQ(24, image.GetRowBytes());
    // The last pixel of the enlarged image carries the old alpha, so scaling filled the whole area
    // and not just the former 3 x 2 corner.
    EXPECT_EQ(40, image.GetRowPtr(3)[5 * 4]);

    Image bad(0, 5, kTexFormatRGBA32);
    EXPECT_EQ(nullptr, bad.GetImageData());
    Image compressed(4, 4, kTexFormatDXT1);
    EXPECT_EQ(nullptr, compressed.GetImageData());
    // The byte count, close to 2 to the power 64, does not fit a signed 64-bit size; the image
    // must end up without data.
    Image huge(0x7FFFFFFF, 0x7FFFFFFF, kTexFormatRGBA32);
    EXPECT_EQ(nullptr, huge.GetImageData());
}

TEST(Image, BlitCopiesTheOverlapOnly)
{
    Image target(4, 4, kTexFormatAlpha8);
    target.ClearImage(ColorRGBA32(0, 0, 0, 9));
    Image source(2, 6, kTexFormatAlpha8);
    source.ClearImage(ColorRGBA32(0, 0, 0, 1));
    // The source is narrower but taller than the target, so the overlap is 2 x 4: columns 2 and 3
    // keep their 9, and source rows 4 and 5 are dropped.
    target.BlitImage(source, ImageReference::BLIT_COPY);
    std::vector<UInt8> expected = {1, 1, 9, 9, 1, 1, 9, 9, 1, 1, 9, 9, 1, 1, 9, 9};
    EXPECT_EQ(expected, std::vector<UInt8>(target.GetImageData(), target.GetImageData() + 16));
}

TEST(ImageOperations, MipChainFromEachPreviousLevel)
{
    // 4 × 2 Alpha8 level 0, then 2 × 1 and 1 × 1.
    std::vector<UInt8> data = {0, 40, 80, 120, 0, 40, 80, 120, 0xEE, 0xEE, 0xEE, 0xEE};
    // Levels are written one after another into the same buffer, which must have room for the
    // whole chain: 8 + 2 + 1 bytes here, with the twelfth byte as a guard.
    CreateMipMap(data.data(), 4, 2, 1, kTexFormatAlpha8);
    // Average of the left 2 x 2 texels 0, 40, 0, 40; the right four give 100, and these two give
    // the 60 below.
    EXPECT_EQ(20, data[8]);
    EXPECT_EQ(100, data[9]);
    EXPECT_EQ(60, data[10]); // average of level 1, not of level 0's corners
    EXPECT_EQ(0xEE, data[11]);
}

TEST(ImageOperations, PadsTheBorderFromTheUsedArea)
{
    std::vector<UInt8> pixels(4 * 3, 0);
    ImageReference ref(4, 3, 4, kTexFormatAlpha8, pixels.data());
    pixels[0] = 1, pixels[1] = 2, pixels[4] = 3, pixels[5] = 4; // used 2 × 2
    // Unused columns repeat the last used pixel of their row, and the unused row repeats the last
    // used row, so the corner takes the value 4.
    PadImageBorder(ref, 2, 2);
    std::vector<UInt8> expected = {1, 2, 2, 2, 3, 4, 4, 4, 3, 4, 4, 4};
    EXPECT_EQ(expected, pixels);

    std::vector<UInt8> rgb(2 * 2 * 3, 0);
    rgb[0] = 7, rgb[1] = 8, rgb[2] = 9;
    ImageReference ref3(2, 2, 6, kTexFormatRGB24, rgb.data());
    // Padding repeats whole three-byte pixels, not single bytes.
    PadImageBorder(ref3, 1, 1);
    EXPECT_EQ((std::vector<UInt8>{7, 8, 9, 7, 8, 9, 7, 8, 9, 7, 8, 9}), rgb);
}

TEST(ImageOperations, CompressedBlockCopies)
{
    std::vector<UInt8> block = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<UInt8> dxt5(16, 0);
    // The colour block is copied unchanged behind eight 0xFF bytes. Those make both alpha
    // endpoints 255 and every index 7, which also decodes to 255, so the result is opaque.
    BlitCopyCompressedDXT1ToDXT5(block.data(), 4, 4, dxt5.data(), 4, 4);
    EXPECT_EQ((std::vector<UInt8>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8}), dxt5);

    // A 5 × 3 DXT1 level (2 × 1 blocks) into 8 × 8 (2 × 2 blocks), padded with zeros.
    std::vector<UInt8> source(16);
    for (int i = 0; i < 16; i++)
        source[static_cast<size_t>(i)] = static_cast<UInt8>(i + 1);
    std::vector<UInt8> destination(32, 0xAA);
    // The source's single row of two blocks fills the first 16 bytes. The 0xAA fill proves that
    // the second block row is really written with zeros.
    BlitCopyCompressedImage(kTexFormatDXT1, source.data(), 5, 3, destination.data(), 8, 8, true);
    EXPECT_EQ(source, std::vector<UInt8>(destination.begin(), destination.begin() + 16));
    EXPECT_EQ(std::vector<UInt8>(16, 0), std::vector<UInt8>(destination.begin() + 16, destination.end()));

    // A destination narrower than the source takes only what it holds.
    std::vector<UInt8> narrow(16, 0xAA);
    std::vector<UInt8> wide(64, 0x11);
    // One 16-byte block fits the 4 x 4 destination, so a second one would run past the end of the
    // vector.
    BlitCopyCompressedImage(kTexFormatDXT5, wide.data(), 8, 4, narrow.data(), 4, 4, false);
    EXPECT_EQ(std::vector<UInt8>(16, 0x11), narrow);

    // PVRTC levels stay inside both levels' sizes (a 12 x 12 RGB4 level into 16 x 16 wrote as DXT5 before).
    for (TextureFormat format : {kTexFormatPVRTC_RGB4, kTexFormatPVRTC_RGBA2})
    {
        std::vector<UInt8> pvrtcSource(size_t(CalculateImageSize(12, 12, format)), 0x22);
        std::vector<UInt8> pvrtc(size_t(CalculateImageSize(16, 16, format)), 0xAA);
        BlitCopyCompressedImage(format, pvrtcSource.data(), 12, 12, pvrtc.data(), 16, 16, true);
        // PVRTC data is expected as one run from the start, not split into block rows. For RGB4
        // that is 12 * 12 / 2 = 72 bytes of the 128, followed by 56 zeros.
        EXPECT_EQ(std::vector<UInt8>(pvrtcSource.size(), 0x22),
                  std::vector<UInt8>(pvrtc.begin(), pvrtc.begin() + long(pvrtcSource.size())));
        EXPECT_EQ(std::vector<UInt8>(pvrtc.size() - pvrtcSource.size(), 0),
                  std::vector<UInt8>(pvrtc.begin() + long(pvrtcSource.size()), pvrtc.end()));
    }
}
