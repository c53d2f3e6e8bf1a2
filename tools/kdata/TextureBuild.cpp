// Texture objects in data-file descriptions: a Texture2D object's "textureFile" names a PNG or JPEG
// file (relative to the description) that the engine's own decoder reads at build time; the pixels and
// size come from the image, the description's fields (name, settings) are laid over them.

#include <memory>

#include "Runtime/BaseClasses/Object.h"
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
    void operator()(Object* object) const { DestroyObject(object); }
};
} // namespace

void PrepareTexture(Json& object, std::string const& sourceFolder, std::string const& where)
{
    if (!object["textureFile"].is_string())
        throw Error(where + ".textureFile: expected a path");
    if (!object.contains("class") || object["class"] != "Texture2D")
        throw Error(where + ".textureFile: only a Texture2D object reads an image file");
    std::string const path = object["textureFile"].get<std::string>();
    std::string const full = path.empty() || path[0] == '/' || sourceFolder.empty() ? path : sourceFolder + "/" + path;
    std::vector<UInt8> bytes = ReadBinaryFile(full);
    std::unique_ptr<Texture2D, TextureDeleter> texture(
        static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kObjectCreationDefault)));
    texture->Reset();
    // The decoder's placeholder is no texture for a build: anything but a readable image fails it.
    if (!LoadJpegIntoTexture(*texture, bytes.data(), bytes.size()) &&
        !LoadPngIntoTexture(*texture, bytes.data(), bytes.size()))
        throw Error(where + ".textureFile: " + path + ": not a PNG or JPEG image the engine can read");
    texture->UpdateImageData();
    texture->SetName(GetLastPathNameComponent(DeletePathNameExtension(path)));
    Json fields = ObjectFields(*texture);
    // Nested settings are laid over one by one (a wrap mode alone keeps the filter mode).
    if (object.contains("fields"))
        fields.merge_patch(object["fields"]);
    object["fields"] = fields;
    object.erase("textureFile");
}
} // namespace kdata
