// kdata font: renders the glyphs of a TrueType font through FreeType into an Alpha8 atlas packed by
// the engine's atlas layout, with the font's pair kerning, and writes a per-character Font and its
// texture as one data file; a description's "fontFile" entry becomes the same two objects.

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Image/TextureAtlasLayout.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/UTF8.h"
#include "tools/kdata/Kdata.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <memory>

namespace kdata
{
namespace
{
struct RenderedGlyph
{
    int code = 0;
    int width = 0, height = 0; // bitmap size
    int left = 0, top = 0;     // bitmap offset from the pen position (top is up)
    float advance = 0;
    std::vector<UInt8> pixels; // rows top first, as FreeType gives them
};

struct RenderedFont
{
    std::vector<RenderedGlyph> glyphs;
    float lineHeight = 0, ascender = 0;
    Font::KerningValues kerning; // pen adjustments in pixels between the rendered characters
};

struct FreeTypeFace
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeTypeFace()
    {
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
};

// The kerning the face's table gives each ordered pair of the rendered characters (none when it has no
// table); unhinted, so the pen keeps fractions of a pixel.
void ReadKerning(FT_Face face, std::vector<RenderedGlyph> const& glyphs, Font::KerningValues& kerning)
{
    if (!FT_HAS_KERNING(face))
        return;
    std::vector<FT_UInt> indices;
    for (RenderedGlyph const& g : glyphs)
        indices.push_back(FT_Get_Char_Index(face, FT_ULong(g.code)));
    for (size_t left = 0; left < glyphs.size(); ++left)
        for (size_t right = 0; right < glyphs.size(); ++right)
        {
            FT_Vector delta = {0, 0};
            if (FT_Get_Kerning(face, indices[left], indices[right], FT_KERNING_UNFITTED, &delta) != 0 || delta.x == 0)
                continue;
            kerning[std::make_pair(UInt16(glyphs[left].code), UInt16(glyphs[right].code))] = float(delta.x) / 64.0f;
        }
}

RenderedFont RenderGlyphs(FontBuildOptions const& options)
{
    RenderedFont rendered;
    // Read as every input is (FreeType would open a FIFO by name and wait); the face reads these bytes.
    std::vector<UInt8> const bytes = ReadBinaryFile(options.fontPath);
    FreeTypeFace ft;
    if (FT_Init_FreeType(&ft.library) != 0)
        throw Error("can't start FreeType");
    if (FT_New_Memory_Face(ft.library, bytes.data(), FT_Long(bytes.size()), 0, &ft.face) != 0)
        throw Error("'" + options.fontPath + "' is not a font FreeType can read");
    if (FT_Set_Pixel_Sizes(ft.face, 0, FT_UInt(options.pixelSize)) != 0)
        throw Error("'" + options.fontPath + "' has no size of " + std::to_string(options.pixelSize) + " pixels");
    rendered.lineHeight = float(ft.face->size->metrics.height) / 64.0f;
    rendered.ascender = float(ft.face->size->metrics.ascender) / 64.0f;

    std::vector<RenderedGlyph>& glyphs = rendered.glyphs;
    for (int code : options.characters)
    {
        FT_UInt index = FT_Get_Char_Index(ft.face, FT_ULong(code));
        if (index == 0 || FT_Load_Glyph(ft.face, index, FT_LOAD_RENDER) != 0)
            continue;
        FT_GlyphSlot slot = ft.face->glyph;
        FT_Bitmap const& bitmap = slot->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0)
            throw Error("FreeType rendered a glyph that is not 8-bit grey");
        RenderedGlyph glyph;
        glyph.code = code;
        glyph.width = int(bitmap.width);
        glyph.height = int(bitmap.rows);
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.advance = float(slot->advance.x) / 64.0f;
        glyph.pixels.resize(size_t(glyph.width) * glyph.height);
        for (int y = 0; y < glyph.height; ++y)
            std::memcpy(&glyph.pixels[size_t(y) * glyph.width], bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch,
                        size_t(glyph.width));
        glyphs.push_back(std::move(glyph));
    }
    if (glyphs.empty())
        throw Error("'" + options.fontPath + "' has none of the requested characters");
    ReadKerning(ft.face, glyphs, rendered.kerning);
    return rendered;
}

struct ObjectDeleter
{
    void operator()(Object* object) const { DestroyObject(object); }
};
} // namespace

std::string DefaultFontCharacters()
{
    std::string text;
    for (char c = ' '; c <= '~'; c++)
        text += c;
    return text;
}

std::vector<int> ParseCharacterList(std::string const& text)
{
    std::vector<unsigned short> units;
    if (!ConvertUTF8toUTF16(text, units))
        throw Error("the character list is not UTF-8");
    std::vector<int> codes;
    for (unsigned short unit : units)
        if (std::find(codes.begin(), codes.end(), unit) == codes.end())
            codes.push_back(unit);
    return codes;
}

Json BuildFontDescription(FontBuildOptions const& options)
{
    EnsureEngineClasses();
    if (options.pixelSize < 1 || options.pixelSize > 512)
        throw Error("a font size is 1 to 512 pixels");
    RenderedFont rendered = RenderGlyphs(options);
    std::vector<RenderedGlyph> const& glyphs = rendered.glyphs;
    float const ascender = rendered.ascender;

    // Place the glyph bitmaps with the engine's atlas layout, one pixel apart.
    std::vector<TextureAtlasInput> inputs;
    for (RenderedGlyph const& g : glyphs)
        inputs.push_back({g.width, g.height, kTexFormatAlpha8, false});
    TextureAtlasLayout layout;
    if (!LayoutTextureAtlas(inputs, options.maximumTextureSize, 1, layout) || layout.mode != 0)
        throw Error("the glyphs do not fit a texture of " + std::to_string(options.maximumTextureSize) + " pixels");
    for (TextureAtlasLayout::Placement const& p : layout.placements)
        if (p.width != inputs[&p - layout.placements.data()].width)
            throw Error("the glyphs do not fit a texture of " + std::to_string(options.maximumTextureSize) +
                        " pixels without being scaled down");

    std::unique_ptr<Texture2D, ObjectDeleter> texture(
        static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kObjectCreationDefault)));
    texture->Reset();
    texture->SetName(options.name);
    if (!texture->InitTexture(layout.width, layout.height, kTexFormatAlpha8, 0, 1))
        throw Error("can't make a " + std::to_string(layout.width) + "x" + std::to_string(layout.height) + " texture");
    ImageReference atlas;
    if (!texture->GetWriteImageReference(&atlas, 0, 0))
        throw Error("the font texture has no pixels");
    atlas.ClearImage(ColorRGBA32(0, 0, 0, 0));

    std::unique_ptr<Font, ObjectDeleter> font(static_cast<Font*>(Object::Produce(ClassID(Font), 0, kObjectCreationDefault)));
    font->Reset();
    font->SetName(options.name);
    font->m_GridFont = false;
    font->m_LineSpacing = rendered.lineHeight;
    font->m_KerningValues = rendered.kerning;
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        RenderedGlyph const& g = glyphs[i];
        TextureAtlasLayout::Placement const& p = layout.placements[i];
        int x0 = int(p.node.x), y0 = int(p.node.y);
        // Images are stored bottom row first: the glyph's top row goes highest.
        for (int y = 0; y < g.height; ++y)
            std::memcpy(atlas.GetRowPtr(y0 + g.height - 1 - y) + x0, &g.pixels[size_t(y) * g.width], size_t(g.width));
        Font::CharacterInfo info;
        info.index = g.code;
        info.uv = p.uv;
        // The quad in pixels from the pen position, which text layout keeps at the top of the line (as a
        // grid font's quad hangs below it): the baseline lies one ascender down; y grows up.
        info.vert = Rectf(float(g.left), float(g.top) - ascender, float(g.width), -float(g.height));
        info.width = g.advance;
        font->m_CharacterRects.push_back(info);
    }
    texture->UpdateImageDataDontTouchMipmap();

    // The texture is file ID 1 and the font file ID 2, referring to it.
    Json fontFields = ObjectFields(*font);
    fontFields["m_Texture"] = Json{{"file", 0}, {"id", 1}};
    Json description = {{"objects",
                         Json::array({Json{{"id", 1}, {"class", "Texture2D"}, {"fields", ObjectFields(*texture)}},
                                      Json{{"id", 2}, {"class", "Font"}, {"fields", fontFields}}})}};
    return description;
}

Json SplitFontEntry(Json const& entry, std::string const& sourceFolder, std::string const& where)
{
    for (auto const& item : entry.items())
    {
        static char const* const kKeys[] = {"id", "class", "fields", "fontFile", "size", "characters", "texture"};
        if (std::find(std::begin(kKeys), std::end(kKeys), item.key()) == std::end(kKeys))
            throw Error(where + "." + item.key() + ": not a key of a font file entry (id, class, fields, fontFile, size, "
                        "characters, texture)");
    }
    if (!entry.contains("class") || entry["class"] != "Font")
        throw Error(where + ".fontFile: only a Font object reads a font file");
    if (!entry["fontFile"].is_string() || entry["fontFile"].get<std::string>().empty())
        throw Error(where + ".fontFile: expected a path");
    if (!entry.contains("id") || !entry["id"].is_number_integer())
        throw Error(where + ": needs \"id\"");
    Json const& fields = entry.contains("fields") ? entry["fields"] : Json::object();
    if (!fields.is_object())
        throw Error(where + ".fields: expected an object");

    FontBuildOptions options;
    std::string const path = entry["fontFile"].get<std::string>();
    options.fontPath = path[0] == '/' || sourceFolder.empty() ? path : AppendPathName(sourceFolder, path);
    if (entry.contains("size"))
    {
        if (!entry["size"].is_number_integer())
            throw Error(where + ".size: expected a whole number of pixels");
        options.pixelSize = entry["size"].get<int>();
    }
    if (entry.contains("characters") && !entry["characters"].is_string())
        throw Error(where + ".characters: expected a text");
    options.characters = ParseCharacterList(entry.value("characters", DefaultFontCharacters()));
    options.name = fields.contains("m_Name") && fields["m_Name"].is_string()
                       ? fields["m_Name"].get<std::string>()
                       : GetLastPathNameComponent(DeletePathNameExtension(path));
    SInt32 const fontID = entry["id"].get<SInt32>();
    if (entry.contains("texture") && !entry["texture"].is_number_integer())
        throw Error(where + ".texture: expected the atlas's file ID");
    SInt32 const textureID = entry.contains("texture") ? entry["texture"].get<SInt32>() : fontID + 1;
    if (textureID == fontID || textureID == 0)
        throw Error(where + ".texture: the atlas needs a file ID of its own");

    Json built;
    try
    {
        built = BuildFontDescription(options);
    }
    catch (Error const& error)
    {
        throw Error(where + ".fontFile: " + error.what());
    }
    // The built font's fields, with the entry's laid over them, point at the atlas entry.
    Json texture = built["objects"][0];
    Json font = built["objects"][1];
    texture["id"] = textureID;
    font["id"] = fontID;
    font["fields"]["m_Texture"] = Json{{"file", 0}, {"id", textureID}};
    font["fields"].merge_patch(fields);
    return Json::array({texture, font});
}
} // namespace kdata
