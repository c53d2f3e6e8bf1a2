// Texture fuzz entries: whatever the bytes, loading and reading never crash and leave a usable texture.

#include "tests/Graphics/TextureFuzzEntries.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/GraphicsClassRegistration.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/MemoryCacherRead.h"

#include <vector>

namespace
{
void EnsureClasses()
{
    static bool initialized = false;
    if (!initialized)
    {
        initialized = true;
        RegisterGraphicsClasses();
        Object::InitializeAllClasses();
        Object::CallInitializeClass();
    }
}

// Touches what a loaded texture offers: pixels, representations, PNG encoding.
void Exercise(Texture2D& texture)
{
    texture.GetPixel(0, 0, 0);
    texture.GetPixelBilinear(0, 0.5f, 0.5f);
    ColorRGBAf pixels[4];
    texture.GetPixels(0, 0, 2, 2, 0, pixels);
    if (texture.GetDataWidth() * static_cast<long long>(texture.GetDataHeight()) <= 4096)
    {
        std::vector<UInt8> png;
        texture.EncodeToPNG(png);
        texture.UpdateImageData();
    }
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
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    if (png)
        LoadPngIntoTexture(*texture, data, size);
    else
        LoadJpegIntoTexture(*texture, data, size);
    Exercise(*texture);
    LoadMemoryBufferIntoTexture(*texture, data, size);
    DestroyObject(texture);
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
