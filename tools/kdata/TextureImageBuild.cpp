// Texture2D objects from image files: a description's "image" names a PNG or JPEG file that the
// engine's own loader decodes; the pixels are converted to the asked format, given their mip chain and
// sampling settings, and stored through the texture's transfer.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tools/kdata/Kdata.h"

#include <memory>

namespace kdata
{
namespace
{
// Turns a description's "image" entry into the stored fields of a Texture2D. The settings are
// checked, the file is decoded into one texture, and its pixels are blitted into a second one made
// in the asked format. That texture's fields are then read back as JSON, the description's own
// "fields" go on top, and "image" is erased. Both textures are held by a pointer that destroys
// them through DestroyObject, also when an Error is thrown on the way.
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

// One of the names in table (name, value pairs), else an error listing them.
template<size_t N>
int Choice(Json const& image, char const* key, std::pair<char const*, int> const (&table)[N], int fallback,
           std::string const& where)
{
    // A missing key takes the fallback, while a present key must match: a value that is not a
    // string skips the search and reaches the error.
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

void PrepareTextureImage(Json& object, std::string const& sourceFolder, std::string const& where)
{
    // A reference into object, so it is valid only until "image" is erased at the end.
    Json const& image = object["image"];
    std::string at = where + ".image";
    if (!image.is_object() || !image.contains("file") || !image["file"].is_string())
        throw Error(at + ": expected {\"file\": \"image.png\", ...}");
    // Unknown keys are refused so that a misspelling such as "mipmaps" stops the build instead of
    // silently leaving the default.
    for (auto const& entry : image.items())
        if (entry.key() != "file" && entry.key() != "format" && entry.key() != "mipMaps" && entry.key() != "filter" &&
            entry.key() != "wrap" && entry.key() != "aniso")
            throw Error(at + "." + entry.key() + ": not a texture setting");
    std::string path = image["file"].get<std::string>();
    // An absolute path, or any path when there is no source folder, is used as it stands; "a.png"
    // with folder "/src" becomes "/src/a.png".
    std::string full = path.empty() || path[0] == '/' || sourceFolder.empty() ? path : sourceFolder + "/" + path;
    std::vector<UInt8> bytes = ReadBinaryFile(full);

    // The engine's loader decides what decodes; an unreadable file fails the build (no placeholder).
    EnsureEngineClasses();
    TexturePtr decoded = NewTexture();
    if (!LoadJpegIntoTexture(*decoded, bytes.data(), bytes.size()) &&
        !LoadPngIntoTexture(*decoded, bytes.data(), bytes.size()))
        throw Error(at + ".file: '" + path + "' is not a PNG or JPEG image the engine can read");
    ImageReference source;
    if (!decoded->GetWriteImageReference(&source, 0, 0))
        throw Error(at + ".file: '" + path + "' decoded to no pixels");

    // Without "format" the texture keeps the format the decoder chose for the file.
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
        // The integer test comes first because get<int>() throws the JSON library's own exception
        // on a string. Both 0 and 16 are accepted; 2.0 is refused as it is not an integer.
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
    // Follows the blit, since the mip chain is made from the converted pixels.
    texture->UpdateImageData();
    // Without these keys the texture is bilinear (1) and repeats (0).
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
