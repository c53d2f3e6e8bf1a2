// Texture fuzz entries: whatever the bytes, loading and reading never crash and leave a usable texture.

#include "tests/Graphics/TextureFuzzEntries.h"

#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/GraphicsClassRegistration.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/MemoryCacherRead.h"

#include <csetjmp>
#include <cstdio>
#include <vector>
// libjpeg needs stdio first.
#include <jpeglib.h>

namespace
{
void EnsureClasses()
{
    static bool initialized = false;
    if (!initialized)
    {
        initialized = true;
        StartEngine(EngineStart{{&RegisterGraphicsClasses}, {}});
    }
}

// Touches what a loaded texture offers: pixels, representations, PNG encoding.
void Exercise(Texture2D& texture)
{
    texture.GetPixel(0, 0, 0);
    texture.GetPixelBilinear(0, 0.5f, 0.5f);
    ColorRGBAf pixels[4];
    texture.GetPixels(0, 0, 2, 2, 0, pixels);
    // Extraction decodes compressed formats (DXT, PVRTC) in software.
    Image extracted(8, 8, kTexFormatRGBA32);
    texture.ExtractImage(&extracted, 0);
    if (texture.GetDataWidth() * static_cast<long long>(texture.GetDataHeight()) <= 4096)
    {
        std::vector<UInt8> png;
        texture.EncodeToPNG(png);
        texture.UpdateImageData();
    }
}

// libjpeg's errors end the header read here.
struct HeaderJpegError
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void HeaderJpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<HeaderJpegError*>(info->err)->jump, 1);
}

void HeaderJpegQuiet(j_common_ptr) {}

// The size a PNG (IHDR) or JPEG declares; false when none is found. A JPEG's frame is found by libjpeg
// itself, which skips fill and stray bytes before markers. Large declared images only cost time (a
// rescale to powers of two of millions of pixels), so the image targets leave them out.
bool DeclaredImageSize(uint8_t const* data, size_t size, UInt32* width, UInt32* height)
{
    auto be16 = [&](size_t at) { return UInt32(data[at]) << 8 | data[at + 1]; };
    if (size >= 24 && data[0] == 0x89 && data[1] == 'P')
    {
        *width = be16(16) << 16 | be16(18);
        *height = be16(20) << 16 | be16(22);
        return true;
    }
    if (size < 2 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    jpeg_decompress_struct info;
    HeaderJpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = HeaderJpegFail;
    error.manager.output_message = HeaderJpegQuiet;
    error.manager.emit_message = [](j_common_ptr, int) {};
    jpeg_create_decompress(&info);
    // Set between setjmp and a possible jump back: volatile.
    bool volatile found = false;
    if (setjmp(error.jump) == 0)
    {
        jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
        found = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
        *width = info.image_width;
        *height = info.image_height;
    }
    jpeg_destroy_decompress(&info);
    return found;
}

bool TooLargeToFuzz(uint8_t const* data, size_t size)
{
    UInt32 const kMaxSide = 1024, kMaxPixels = 1u << 18;
    UInt32 width = 0, height = 0;
    if (!DeclaredImageSize(data, size, &width, &height))
        return false;
    return width > kMaxSide || height > kMaxSide || UInt64(width) * height > kMaxPixels;
}

template<class Reader>
void ReadWith(Reader& reader, std::vector<UInt8>& bytes, Texture2D& texture)
{
    MemoryCacherRead cache(bytes.data(), static_cast<int>(bytes.size()));
    reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(bytes.size()));
    texture.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
}
} // namespace

void FuzzImageLoaders(uint8_t const* data, size_t size, bool png)
{
    EnsureClasses();
    if (TooLargeToFuzz(data, size))
        return;
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    if (png)
        LoadPngIntoTexture(*texture, data, size);
    else
        LoadJpegIntoTexture(*texture, data, size);
    Exercise(*texture);
    LoadMemoryBufferIntoTexture(*texture, data, size);
    DestroyObject(texture);
    // The header's size, as kdata reads it to name an image too large.
    UInt64 width = 0, height = 0;
    if (ReadDeclaredImageSize(data, size, &width, &height))
        IsDecodableImageSize(width, height);
}

void FuzzTexture2DReader(uint8_t const* data, size_t size)
{
    EnsureClasses();
    if (size > (1u << 24))
        return;
    std::vector<UInt8> bytes(data, data + size);
    if (bytes.empty())
        bytes.push_back(0);
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    {
        StreamedBinaryRead<false> reader;
        ReadWith(reader, bytes, *texture);
        Exercise(*texture);
    }
    {
        StreamedBinaryRead<true> reader;
        ReadWith(reader, bytes, *texture);
        Exercise(*texture);
    }
    {
        // The tolerant reader against the class's own type tree.
        TypeTree tree;
        ProxyTransfer proxy(tree, 0, texture, static_cast<int>(sizeof(Texture2D)));
        texture->VirtualRedirectTransfer(proxy);
        SafeBinaryRead reader;
        reader.Init(tree, 0, static_cast<int>(bytes.size()), nullptr, 0);
        ReadWith(reader, bytes, *texture);
        Exercise(*texture);
    }
    DestroyObject(texture);
}
