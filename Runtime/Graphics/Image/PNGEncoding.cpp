// PNG encoding through libpng's write callbacks into a byte vector.

#include "Runtime/Graphics/Image/PNGEncoding.h"

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Utilities/WholeFileWrite.h"

#include <png.h>

#include <csetjmp>

namespace
{
// libpng hands over the file in pieces; the I/O pointer is the vector that Encode registered with
// png_set_write_fn.
void AppendToVector(png_structp png, png_bytep data, png_size_t length)
{
    std::vector<UInt8>* out = static_cast<std::vector<UInt8>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Must be passed although it does nothing: given a null flush callback, libpng may fall back to
// its stdio flush, which would treat the vector as a FILE.
void FlushNothing(png_structp) {}

void IgnoreWarning(png_structp, png_const_charp) {}

// Errors end the encode through its jump; failure is reported by the result.
void FailEncode(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// The encoder proper; separate so no object with a destructor lives across setjmp.
bool Encode(ImageReference const& pixels, bool hasAlpha, std::vector<UInt8>& out)
{
    // FailEncode never returns, as libpng requires of an error callback.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, FailEncode, IgnoreWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Any libpng error in the calls below comes back here with a nonzero value. Both structs are
    // created before this point and not reassigned until they are destroyed, so their values are
    // still defined after the jump. Bytes already appended to out stay there.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, AppendToVector, FlushNothing);
    // Level 1 is zlib's fastest setting, trading file size for speed.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.GetWidth()), static_cast<png_uint_32>(pixels.GetHeight()),
                 8, hasAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // PNG stores the top row first, while row 0 here is the bottom one, hence the descending loop.
    for (int y = pixels.GetHeight() - 1; y >= 0; y--)
        png_write_row(png, pixels.GetRowPtr(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

bool ConvertImageToPNGBuffer(ImageReference const& image, std::vector<UInt8>& buffer)
{
    // Float images cannot be converted: encoding them would write undefined pixels.
    if (image.GetImageData() == nullptr || image.GetFormat() == kTexFormatARGBFloat)
        return false;
    bool rgb = image.GetFormat() == kTexFormatRGB24 || image.GetFormat() == kTexFormatRGB565;
    // The copy converts any accepted format to 8-bit channels in R, G, B(, A) byte order, which is
    // what PNG rows hold, so Encode needs no libpng transforms.
    Image pixels(image.GetWidth(), image.GetHeight(), rgb ? kTexFormatRGB24 : kTexFormatRGBA32);
    if (pixels.GetImageData() == nullptr)
        return false;
    pixels.BlitImage(image, ImageReference::BLIT_COPY);
    // Encoding goes into a separate vector, so a failure halfway leaves the caller's buffer
    // untouched.
    std::vector<UInt8> encoded;
    encoded.reserve(4096);
    if (!Encode(pixels, !rgb, encoded) || encoded.empty())
        return false;
    buffer.insert(buffer.end(), encoded.begin(), encoded.end());
    return true;
}

bool ConvertImageToPNGFile(ImageReference const& image, std::string const& path, std::string* error)
{
    std::vector<UInt8> encoded;
    std::string reason;
    // A failed encode never reaches the file; a failed write fills reason itself.
    if (!ConvertImageToPNGBuffer(image, encoded))
        reason = "the image could not be encoded";
    else if (WriteWholeFile(path, encoded.data(), encoded.size(), 0644, kReplaceLinkAtTarget, &reason))
        return true;
    // error is set on failure only; after a success it keeps its earlier content.
    if (error != nullptr)
        *error = reason;
    return false;
}
