// kdata font: renders the glyphs of a TrueType font through FreeType into an Alpha8 atlas packed by
// the engine's atlas layout, and writes a per-character Font and its texture as one data file.

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Image/TextureAtlasLayout.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/TransferUtility.h"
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

std::vector<RenderedGlyph> RenderGlyphs(FontBuildOptions const& options, float& lineHeight, float& ascender)
{
    FreeTypeFace ft;
    if (FT_Init_FreeType(&ft.library) != 0)
        throw Error("can't start FreeType");
    if (FT_New_Face(ft.library, options.fontPath.c_str(), 0, &ft.face) != 0)
        throw Error("'" + options.fontPath + "' is not a font FreeType can read");
    if (FT_Set_Pixel_Sizes(ft.face, 0, FT_UInt(options.pixelSize)) != 0)
        throw Error("'" + options.fontPath + "' has no size of " + std::to_string(options.pixelSize) + " pixels");
    lineHeight = float(ft.face->size->metrics.height) / 64.0f;
    ascender = float(ft.face->size->metrics.ascender) / 64.0f;

    std::vector<RenderedGlyph> glyphs;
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
    return glyphs;
}

struct ObjectDeleter
{
    void operator()(Object* object) const { DestroyObject(object); }
};
} // namespace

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
    float lineHeight = 0, ascender = 0;
    std::vector<RenderedGlyph> glyphs = RenderGlyphs(options, lineHeight, ascender);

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
    font->m_LineSpacing = lineHeight;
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
} // namespace kdata
