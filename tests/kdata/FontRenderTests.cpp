// A font built by kdata from a TrueType file, loaded from its data file and drawn as "Krelo" on the
// real device: the lit pixels read back must lie where the font's rectangles put each glyph.

#include "Platform/EGLHeadless/HeadlessGLContext.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/Image/PNGEncoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "tools/kdata/Kdata.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
char const kFontPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
int const kWidth = 128, kHeight = 48;

// Where one glyph's quad falls on the device, with y counted upwards. x1 and y1 are one past the
// last pixel, so x1 - x0 is the width.
struct QuadBox
{
    int x0, y0, x1, y1; // pixels, inclusive-exclusive
};
} // namespace

TEST(FontBuild, RejectsBadInput)
{
    kdata::FontBuildOptions options;
    options.fontPath = "/nonexistent.ttf";
    options.characters = {'A'};
    EXPECT_THROW(kdata::BuildFontDescription(options), kdata::Error);
    // The options are reused, so each step repairs the last fault before adding a new one. Here
    // the path becomes good and only the size of 0 is left to refuse.
    options.fontPath = kFontPath;
    options.pixelSize = 0;
    EXPECT_THROW(kdata::BuildFontDescription(options), kdata::Error);
    // A capital drawn at 200 pixels is already taller than 64, so no packing of the eight letters
    // could fit the atlas.
    options.pixelSize = 200;
    options.maximumTextureSize = 64;
    options.characters = kdata::ParseCharacterList("ABCDEFGH");
    EXPECT_THROW(kdata::BuildFontDescription(options), kdata::Error);
}

TEST(FontBuild, KreloDrawnOnTheDeviceMatchesTheGlyphRectangles)
{
    // The context comes before the capability query and the device, which both need a current one.
    // As the earlier local it is also destroyed after the device.
    HeadlessGLContext context;
    ASSERT_TRUE(context.Create(kWidth, kHeight)) << context.GetError();
    gGraphicsCaps.InitGLES();
    GfxDevice device;
    SetGfxDevice(&device);

    kdata::FontBuildOptions options;
    options.fontPath = kFontPath;
    options.name = "DejaVuSans";
    options.pixelSize = 24;
    options.characters = kdata::ParseCharacterList("Krelo");
    std::vector<UInt8> file = kdata::BuildDataFile(kdata::BuildFontDescription(options));

    // Load it as the player does.
    PathNamePersistentManager manager(0, 2);
    ASSERT_TRUE(manager.LoadMemoryStream("font.data", file.data(), file.size(), MemoryStreamOptions()));
    manager.LoadFileCompletely("font.data", nullptr, -1);
    // These IDs serve twice: to find the font among the loaded objects, and to delete all of them
    // at the end.
    std::set<SInt32> loaded;
    manager.GetLoadedObjectIDsAtPath("font.data", &loaded);
    Font* font = nullptr;
    for (SInt32 id : loaded)
        if (Object* object = Object::IDToPointer(id); object != nullptr && object->GetClassID() == ClassID(Font))
            font = static_cast<Font*>(object);
    ASSERT_NE(nullptr, font);
    Texture2D* texture = dynamic_cast<Texture2D*>(font->GetTexture());
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(kTexFormatAlpha8, texture->GetTextureFormat());
    EXPECT_FALSE(font->m_GridFont);
    EXPECT_FLOAT_EQ(1.0f, font->GetPixelScale());
    // The upload comes before the draw setup, which binds the texture by its GL name.
    texture->UploadTexture(0, false);

    // White text, blended by the glyph coverage, on black; pixels as the unit, y up.
    g_GL->Viewport(0, 0, kWidth, kHeight);
    // Column by column, this maps x from 0..128 and y from 0..48 to -1..1. For example x = 64
    // gives 64 * 2 / 128 - 1 = 0, the middle.
    float const ortho[16] = {2.0f / kWidth, 0, 0, 0, 0, 2.0f / kHeight, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    g_GL->MatrixMode(GL_PROJECTION);
    g_GL->LoadMatrixf(ortho);
    g_GL->MatrixMode(GL_MODELVIEW);
    g_GL->LoadIdentity();
    g_GL->ClearColor(0, 0, 0, 1);
    g_GL->Clear(GL_COLOR_BUFFER_BIT);
    g_GL->Disable(GL_DEPTH_TEST);
    g_GL->Disable(GL_CULL_FACE);
    g_GL->Enable(GL_BLEND);
    // An alpha-only texture modulated by white leaves the colour white and puts the coverage in
    // alpha. Over black, the red read back is therefore about 255 times the coverage.
    g_GL->BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    g_GL->Enable(GL_TEXTURE_2D);
    g_GL->BindTexture(GL_TEXTURE_2D, texture->GetUnscaledGLTextureName());
    // Nearest sampling takes single texels, so a glyph's edge is not smeared and nothing bleeds in
    // from its neighbours in the atlas.
    g_GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    g_GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    g_GL->TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    g_GL->Color4f(1, 1, 1, 1);

    std::vector<float> positions, uvs;
    std::vector<QuadBox> boxes;
    // The pen runs along the top of the line: the glyphs hang below it.
    float pen = 4, lineTop = 40;
    for (char c : std::string("Krelo"))
    {
        ASSERT_TRUE(font->HasCharacter(c)) << c;
        Rectf vert, uv;
        font->GetCharacterRenderInfo(c, vert, uv);
        // The height has to be negative for the bottom to lie under the top. With lineTop 40, a
        // vert.y of -5 and a height of -18 give a top of 35 and a bottom of 17.
        float x0 = pen + vert.x, x1 = x0 + vert.width, top = lineTop + vert.y, bottom = top + vert.height;
        // Two triangles, six corners of two floats each. The texture coordinates below list the
        // corners in the same order, with uv.y at the bottom edge.
        float const quad[] = {x0, bottom, x1, bottom, x1, top, x0, bottom, x1, top, x0, top};
        float const tex[] = {uv.x, uv.y, uv.x + uv.width, uv.y, uv.x + uv.width, uv.y + uv.height,
                             uv.x, uv.y, uv.x + uv.width, uv.y + uv.height, uv.x, uv.y + uv.height};
        // Each glyph lies inside its line: below the pen's line and above the next line's top.
        EXPECT_LE(top, lineTop) << c;
        EXPECT_GE(bottom, lineTop - font->m_LineSpacing) << c;
        positions.insert(positions.end(), quad, quad + 12);
        uvs.insert(uvs.end(), tex, tex + 12);
        boxes.push_back({int(x0), int(bottom), int(x1), int(top)});
        // The pen moves by the character's advance, not by the width of its quad, so the gaps
        // between letters are the font's own.
        pen += font->GetCharacterWidth(c);
    }
    g_GL->EnableClientState(GL_VERTEX_ARRAY);
    g_GL->EnableClientState(GL_TEXTURE_COORD_ARRAY);
    g_GL->VertexPointer(2, GL_FLOAT, 0, positions.data());
    g_GL->TexCoordPointer(2, GL_FLOAT, 0, uvs.data());
    // The arrays are read from client memory during this call, so both vectors must still be alive
    // and unchanged. Five glyphs give 60 floats, hence 30 vertices.
    g_GL->DrawArrays(GL_TRIANGLES, 0, GLsizei(positions.size() / 2));
    g_GL->DisableClientState(GL_VERTEX_ARRAY);
    g_GL->DisableClientState(GL_TEXTURE_COORD_ARRAY);
    std::vector<UInt8> pixels = context.ReadPixels();
    ASSERT_EQ(size_t(kWidth) * kHeight * 4, pixels.size());
    ConvertImageToPNGFile(ImageReference(kWidth, kHeight, kWidth * 4, kTexFormatRGBA32, pixels.data()),
                          "font-krelo.png");

    // Every lit pixel lies in a glyph quad; the ink of each glyph reaches its quad's four sides.
    auto lit = [&](int x, int y) { return pixels[(size_t(y) * kWidth + x) * 4] > 96; };
    // This pass catches ink in the wrong place; the pass over the boxes afterwards catches ink
    // that is missing. Neither is enough alone, since an empty picture would get through this one.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            if (!lit(x, y))
                continue;
            bool inside = false;
            for (QuadBox const& b : boxes)
                inside = inside || (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1);
            EXPECT_TRUE(inside) << "lit pixel outside the glyphs at " << x << "," << y;
        }
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        QuadBox const& b = boxes[i];
        // The extremes start outside the picture. A glyph without a lit pixel keeps maxX at -1,
        // which makes the right-hand distance b.x1, and the check fails.
        int minX = kWidth, maxX = -1, minY = kHeight, maxY = -1;
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x)
                if (lit(x, y))
                {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        SCOPED_TRACE("glyph " + std::string(1, "Krelo"[i]));
        // One pixel of slack allows for an edge too faint to count as lit. In a box from 10 to 20
        // the leftmost lit pixel may be 10 or 11, the rightmost 19 or 18.
        EXPECT_LE(minX - b.x0, 1);
        EXPECT_LE(b.x1 - 1 - maxX, 1);
        EXPECT_LE(minY - b.y0, 1);
        EXPECT_LE(b.y1 - 1 - maxY, 1);
    }

    // The loaded objects, the texture among them, are deleted while the device and its context
    // still exist. Only then is the global device pointer cleared, before the local device goes
    // out of scope.
    for (SInt32 id : loaded)
        delete Object::IDToPointer(id);
    SetGfxDevice(nullptr);
}
