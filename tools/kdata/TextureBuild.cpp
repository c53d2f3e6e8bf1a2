// Texture objects in data-file descriptions, from PNG or JPEG files (relative to the description) that
// the engine's own decoder reads at build time. A Texture2D object's "textureFile" keeps the image as
// decoded, the description's fields (name, settings) laid over it; its "image" names the file and the
// format, mip chain and sampling settings the pixels are converted to.

#include <memory>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tools/kdata/Kdata.h"

namespace kdata
{
namespace
{
struct TextureDeleter
{
    void operator()(Texture2D* texture) const { DestroyObject(texture); }
};
typedef std::unique_ptr<Texture2D, TextureDeleter> TexturePtr;

TexturePtr NewTexture()
{
    TexturePtr texture(static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kObjectCreationDefault)));
    texture->Reset();
    return texture;
}

// The file decoded by the engine's loader into a new texture named after it; null when it is not a
// readable PNG or JPEG (the decoder's placeholder is no texture for a build).
TexturePtr DecodeImageFile(std::string const& path, std::string const& sourceFolder, std::string const& where)
{
    std::string const full = path.empty() || path[0] == '/' || sourceFolder.empty() ? path : sourceFolder + "/" + path;
    std::vector<UInt8> bytes = ReadBinaryFile(full, where);
    EnsureEngineClasses();
    TexturePtr texture = NewTexture();
    if (!LoadJpegIntoTexture(*texture, bytes.data(), bytes.size()) &&
        !LoadPngIntoTexture(*texture, bytes.data(), bytes.size()))
    {
        // An image the engine would refuse for its size is named so, with the limits.
        UInt64 width = 0, height = 0;
        if (ReadDeclaredImageSize(bytes.data(), bytes.size(), &width, &height) && !IsDecodableImageSize(width, height))
            throw Error(where + ": '" + path + "' is " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels, too large for the engine (" + DecodableImageSizeLimits() + ")");
        return nullptr;
    }
    texture->SetName(GetLastPathNameComponent(DeletePathNameExtension(path)));
    return texture;
}

// One of the names in table (name, value pairs), else an error listing them.
template<size_t N>
int Choice(Json const& image, char const* key, std::pair<char const*, int> const (&table)[N], int fallback,
           std::string const& where)
{
    if (!image.contains(key))
        return fallback;
    std::string names;
    if (image[key].is_string())
        for (auto const& entry : table)
            if (image[key].get<std::string>() == entry.first)
                return entry.second;
    for (auto const& entry : table)
        names += std::string(names.empty() ? "" : ", ") + entry.first;
    throw Error(where + "." + key + ": expected one of " + names);
}

std::pair<char const*, int> const kFormats[] = {{"Alpha8", kTexFormatAlpha8}, {"ARGB4444", kTexFormatARGB4444},
                                                {"RGB24", kTexFormatRGB24},   {"RGBA32", kTexFormatRGBA32},
                                                {"ARGB32", kTexFormatARGB32}, {"RGB565", kTexFormatRGB565}};
std::pair<char const*, int> const kFilters[] = {{"point", 0}, {"bilinear", 1}, {"trilinear", 2}};
std::pair<char const*, int> const kWraps[] = {{"repeat", 0}, {"clamp", 1}};
} // namespace

void PrepareTexture(Json& object, std::string const& sourceFolder, std::string const& where)
{
    if (!object["textureFile"].is_string())
        throw Error(where + ".textureFile: expected a path");
    if (!object.contains("class") || object["class"] != "Texture2D")
        throw Error(where + ".textureFile: only a Texture2D object reads an image file");
    std::string const path = object["textureFile"].get<std::string>();
    TexturePtr texture = DecodeImageFile(path, sourceFolder, where + ".textureFile");
    if (texture == nullptr)
        throw Error(where + ".textureFile: " + path + ": not a PNG or JPEG image the engine can read");
    texture->UpdateImageData();
    Json fields = ObjectFields(*texture);
    // Nested settings are laid over one by one (a wrap mode alone keeps the filter mode).
    if (object.contains("fields"))
        fields.merge_patch(object["fields"]);
    object["fields"] = fields;
    object.erase("textureFile");
}

void PrepareTextureImage(Json& object, std::string const& sourceFolder, std::string const& where)
{
    Json const& image = object["image"];
    std::string at = where + ".image";
    if (!image.is_object() || !image.contains("file") || !image["file"].is_string())
        throw Error(at + ": expected {\"file\": \"image.png\", ...}");
    for (auto const& entry : image.items())
        if (entry.key() != "file" && entry.key() != "format" && entry.key() != "mipMaps" && entry.key() != "filter" &&
            entry.key() != "wrap" && entry.key() != "aniso")
            throw Error(at + "." + entry.key() + ": not a texture setting");
    std::string path = image["file"].get<std::string>();
    TexturePtr decoded = DecodeImageFile(path, sourceFolder, at + ".file");
    if (decoded == nullptr)
        throw Error(at + ".file: '" + path + "' is not a PNG or JPEG image the engine can read");
    ImageReference source;
    if (!decoded->GetWriteImageReference(&source, 0, 0))
        throw Error(at + ".file: '" + path + "' decoded to no pixels");

    int format = Choice(image, "format", kFormats, decoded->GetTextureFormat(), at);
    bool mipMaps = true;
    if (image.contains("mipMaps"))
    {
        if (!image["mipMaps"].is_boolean())
            throw Error(at + ".mipMaps: expected true or false");
        mipMaps = image["mipMaps"].get<bool>();
    }
    int aniso = 1;
    if (image.contains("aniso"))
    {
        if (!image["aniso"].is_number_integer() || image["aniso"].get<int>() < 0 || image["aniso"].get<int>() > 16)
            throw Error(at + ".aniso: expected 0 to 16");
        aniso = image["aniso"].get<int>();
    }

    // Convert into a texture of the asked format, then make its mip chain.
    TexturePtr texture = NewTexture();
    texture->SetName(GetLastPathNameComponent(DeletePathNameExtension(path)));
    if (!texture->InitTexture(source.GetWidth(), source.GetHeight(), static_cast<TextureFormat>(format), mipMaps ? 1 : 0, 1))
        throw Error(at + ": can't make a " + std::to_string(source.GetWidth()) + "x" + std::to_string(source.GetHeight()) +
                    " texture");
    ImageReference destination;
    if (!texture->GetWriteImageReference(&destination, 0, 0))
        throw Error(at + ": the texture has no pixels");
    destination.BlitImage(source);
    texture->UpdateImageData();
    texture->SetFilterMode(Choice(image, "filter", kFilters, 1, at));
    texture->SetWrapMode(Choice(image, "wrap", kWraps, 0, at));
    texture->SetAnisoLevel(aniso);

    Json fields = ObjectFields(*texture);
    if (object.contains("fields"))
        fields.update(object["fields"]);
    object["fields"] = fields;
    object.erase("image");
}
} // namespace kdata
