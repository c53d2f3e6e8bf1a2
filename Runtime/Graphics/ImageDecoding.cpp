// PNG loading through libpng's read callbacks and JPEG loading through libjpeg's memory source. The
// decoders' error recovery jumps back into the functions that started them, which hold only plain data.

#include "Runtime/Graphics/ImageDecoding.h"

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/Word.h"

#include <cstdio>
// libjpeg needs stdio first.
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstring>

namespace
{
UInt64 const kMaxImageSide = 16384;
UInt64 const kMaxImagePixels = 1ull << 26;

// The placeholder's rows as stored (row 0 at the bottom); R marks red.
char const* const kPlaceholderRows[8] = {
    "...RR...", "...RR...", "........", "...RR...", "....RR..", ".RR..RR.", ".RR..RR.", "..RRRR..",
};

// Re-initialises the texture for the decoded size and format when it differs; false (texture unchanged)
// when that is refused.
bool PrepareTexture(Texture2D& texture, int width, int height, TextureFormat format)
{
    if (texture.GetDataWidth() == width && texture.GetDataHeight() == height && texture.GetTextureFormat() == format &&
        texture.GetRawImageData() != nullptr)
        return true;
    return texture.InitTexture(width, height, format, texture.HasMipMap() ? 1 : 0, 1);
}

// ---- JPEG

struct JpegError
{
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void JpegFail(j_common_ptr info)
{
    JpegError* error = reinterpret_cast<JpegError*>(info->err);
    // Report through the library's message output, then return to the loader.
    (*info->err->output_message)(info);
    longjmp(error->jump, 1);
}

void JpegMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    DebugStringToFile(text, 0, __FILE__, __LINE__, kModeLog);
}

// JPEG files start with the start-of-image marker.
bool LooksLikeJpeg(UInt8 const* bytes, size_t length)
{
    return bytes != nullptr && length >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// ---- PNG

struct PngSource
{
    UInt8 const* bytes;
    size_t length;
    size_t position;
};

void PngRead(png_structp png, png_bytep out, png_size_t count)
{
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    size_t left = source->length - source->position;
    size_t n = count < left ? count : left;
    std::memcpy(out, source->bytes + source->position, n);
    source->position += n;
    if (n < count)
        png_error(png, "Read past the end of the PNG data");
}

void PngWarning(png_structp, png_const_charp) {}

// Errors end the decode through the loader's jump; the loader reports failure by its result.
void PngFail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

struct PngState
{
    png_structp png;
    png_infop info;
    png_bytepp rows;
};
} // namespace

bool IsDecodableImageSize(UInt64 width, UInt64 height)
{
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide)
        return false;
    // A texture of sides that are not powers of two also keeps two copies of the next power-of-two size
    // (scaled and padded): they count too, so a few bytes declaring a large frame cannot cost a gigabyte.
    auto powerOfTwo = [](UInt64 side) {
        UInt64 p = 1;
        while (p < side)
            p <<= 1;
        return p;
    };
    UInt64 pixels = width * height;
    UInt64 const paddedWidth = powerOfTwo(width), paddedHeight = powerOfTwo(height);
    if (paddedWidth != width || paddedHeight != height)
        pixels += 2 * paddedWidth * paddedHeight;
    return pixels <= kMaxImagePixels;
}

bool ReadDeclaredImageSize(UInt8 const* bytes, size_t length, UInt64* width, UInt64* height)
{
    static UInt8 const pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto big = [bytes](size_t at, int count) {
        UInt64 value = 0;
        for (int i = 0; i < count; i++)
            value = value << 8 | bytes[at + i];
        return value;
    };
    // PNG: the IHDR chunk first, its width and height at bytes 16 and 20.
    if (length >= 24 && memcmp(bytes, pngSignature, 8) == 0 && memcmp(bytes + 12, "IHDR", 4) == 0)
    {
        *width = big(16, 4);
        *height = big(20, 4);
        return true;
    }
    if (!LooksLikeJpeg(bytes, length))
        return false;
    // JPEG: the markers' segments up to the first start of frame (C0 to CF but C4, C8 and CC).
    for (size_t at = 2; at + 4 <= length;)
    {
        if (bytes[at] != 0xff)
            return false;
        UInt8 const marker = bytes[at + 1];
        if (marker == 0xff)
        {
            at++;
            continue;
        }
        size_t const segment = size_t(big(at + 2, 2));
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
        {
            if (at + 9 > length)
                return false;
            *height = big(at + 5, 2);
            *width = big(at + 7, 2);
            return true;
        }
        if (segment < 2)
            return false;
        at += 2 + segment;
    }
    return false;
}

std::string DecodableImageSizeLimits()
{
    return Format("no side above %llu pixels, at most %llu pixels with the power-of-two copies of an image whose "
                  "sides are not powers of two",
                  static_cast<unsigned long long>(kMaxImageSide), static_cast<unsigned long long>(kMaxImagePixels));
}

bool LoadJpegIntoTexture(Texture2D& texture, UInt8 const* bytes, size_t length)
{
    if (!LooksLikeJpeg(bytes, length))
        return false;
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFail;
    error.manager.output_message = JpegMessage;
    if (setjmp(error.jump))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Read the header, check the size before anything is allocated, start with the library's defaults.
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(length));
    jpeg_read_header(&info, TRUE);
    if (!IsDecodableImageSize(info.image_width, info.image_height))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    int components = info.output_components;
    int width = static_cast<int>(info.output_width), height = static_cast<int>(info.output_height);
    if (components != 3 && components != 1)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               static_cast<JDIMENSION>(width * components), 1);
    ImageReference target;
    if (!PrepareTexture(texture, width, height, kTexFormatRGB24) || !texture.GetWriteImageReference(&target, 0, 0))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Scanlines top first into rows height − 1 down to 0; grey is stored three times.
    while (info.output_scanline < info.output_height)
    {
        int y = height - 1 - static_cast<int>(info.output_scanline);
        jpeg_read_scanlines(&info, row, 1);
        UInt8* out = target.GetRowPtr(y);
        if (components == 3)
            std::memcpy(out, row[0], static_cast<size_t>(width) * 3);
        else
            for (int x = 0; x < width; x++)
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = row[0][x];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

namespace
{
// The decoding proper: plain data only between setjmp and the library's jumps.
bool DecodePng(Texture2D& texture, PngSource* source, PngState* state)
{
    state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngWarning);
    if (state->png == nullptr)
        return false;
    state->info = png_create_info_struct(state->png);
    if (state->info == nullptr)
        return false;
    if (setjmp(png_jmpbuf(state->png)))
        return false;
    png_structp png = state->png;
    png_infop info = state->info;
    png_set_user_limits(png, static_cast<png_uint_32>(kMaxImageSide), static_cast<png_uint_32>(kMaxImageSide));
    png_set_read_fn(png, source, PngRead);
    png_read_info(png, info);

    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (!IsDecodableImageSize(width, height))
        return false;
    int colorType = png_get_color_type(png, info);
    // To 8-bit ARGB: strip 16 bits, unpack, expand palettes, low-bit grey and transparency, grey to RGB,
    // alpha first, an opaque filler in front where there is no alpha.
    png_set_strip_16(png);
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparency)
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_swap_alpha(png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !transparency)
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    double gamma = 0.0;
    if (png_get_gAMA(png, info, &gamma))
        png_set_gamma(png, 2.0, gamma);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
        return false;

    ImageReference target;
    if (!PrepareTexture(texture, static_cast<int>(width), static_cast<int>(height), kTexFormatARGB32) ||
        !texture.GetWriteImageReference(&target, 0, 0))
        return false;
    // Row i of the file is texture row height − 1 − i.
    state->rows = static_cast<png_bytepp>(png_malloc(png, sizeof(png_bytep) * height));
    for (png_uint_32 i = 0; i < height; i++)
        state->rows[i] = target.GetRowPtr(static_cast<int>(height - 1 - i));
    for (int pass = 0; pass < passes; pass++)
        png_read_rows(png, state->rows, nullptr, height);
    png_read_end(png, nullptr);
    return true;
}
} // namespace

bool LoadPngIntoTexture(Texture2D& texture, UInt8 const* bytes, size_t length)
{
    if (bytes == nullptr || length < 8 || png_sig_cmp(bytes, 0, 8) != 0)
        return false;
    PngSource source = {bytes, length, 0};
    PngState state = {nullptr, nullptr, nullptr};
    bool ok = DecodePng(texture, &source, &state);
    if (state.rows != nullptr)
        png_free(state.png, state.rows);
    if (state.png != nullptr)
        png_destroy_read_struct(&state.png, state.info != nullptr ? &state.info : nullptr, nullptr);
    return ok;
}

bool LoadMemoryBufferIntoTexture(Texture2D& texture, UInt8 const* bytes, size_t length)
{
    if (!LoadJpegIntoTexture(texture, bytes, length) && !LoadPngIntoTexture(texture, bytes, length))
    {
        // Neither: the 8 × 8 question mark, red on white.
        if (texture.InitTexture(8, 8, kTexFormatRGB24, 0, 1))
        {
            UInt8* p = texture.GetRawImageData();
            for (int y = 0; y < 8; y++)
                for (int x = 0; x < 8; x++, p += 3)
                {
                    bool red = kPlaceholderRows[y][x] == 'R';
                    p[0] = 255;
                    p[1] = p[2] = red ? 0 : 255;
                }
        }
    }
    texture.UpdateImageData();
    return true;
}
