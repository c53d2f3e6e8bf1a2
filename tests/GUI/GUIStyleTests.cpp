// The native GUI style: the state a control draws in, where its content goes, measuring against the
// font's glyph metrics, cursor and selection bars, and drawing through the clip stack onto the device
// (nine-slice corners at exact pixels, clipping by the clip texture, tints and the disabled look).

#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "tests/GUI/GUITestSupport.h"

namespace
{
class GUIStyleTest : public GUITest
{
protected:
    void SetUp() override
    {
        GUITest::SetUp();
        m_Font = MakeFont();
        m_Style.m_Font = m_Font;
        GUIStyle::SetEnabled(true);
        GUIStyle::SetColor(ColorRGBAf(1, 1, 1, 1));
        GUIStyle::SetBackgroundColor(ColorRGBAf(1, 1, 1, 1));
        GUIStyle::SetContentColor(ColorRGBAf(1, 1, 1, 1));
    }
    void TearDown() override
    {
        GUIStyle::SetEnabled(true);
        GUIClip::EndThroughException();
        GUITest::TearDown();
    }
    // A texture of one colour, or with a distinct colour per column band when banded.
    Texture2D* MakeTexture(int width, int height, std::vector<UInt8> const& rgba)
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
        m_Objects.push_back(texture);
        texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1);
        UInt8* out = texture->GetRawImageData();
        for (int i = 0; i < width * height; ++i)
            std::copy(rgba.begin(), rgba.end(), out + 4 * i);
        texture->UpdateImageDataDontTouchMipmap();
        return texture;
    }
    // Starts a repaint pass over the whole screen, cleared to black.
    void BeginRepaint()
    {
        m_Device->SetViewport(0, 0, 320, 480);
        m_Device->Clear(true, true, ColorRGBAf(0, 0, 0, 1).GetPtr(), 1.0f);
        m_Event.Init();
        m_Event.type = 7;
        GUIClip::Begin(m_Event, 7);
    }
    // A pixel in GUI coordinates (origin top left).
    std::vector<int> GuiPixel(int x, int y) { return Pixel(x, 479 - y); }

    Font* m_Font = nullptr;
    GUIStyle m_Style;
    InputEvent m_Event;
};

void ExpectNear(std::vector<int> const& actual, std::vector<int> const& expected, char const* what)
{
    ASSERT_GE(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 3) << what << " channel " << i;
}
} // namespace

TEST_F(GUIStyleTest, StateFollowsTheFlagsAndTheBackgroundsThereAre)
{
    Texture2D* t = MakeTexture(2, 2, {255, 255, 255, 255});
    m_Style.m_Hover.m_Background = t;
    m_Style.m_Active.m_Background = nullptr;
    m_Style.m_OnActive.m_Background = t;
    m_Style.m_OnHover.m_Background = t;
    struct Case
    {
        bool hover, active, on, focus, enabled;
        GUIStyleState* expected;
    };
    const Case cases[] = {
        {false, false, false, false, true, &m_Style.m_Normal},
        // Hovered and active without an active background: the hover look.
        {true, true, false, false, true, &m_Style.m_Hover},
        // Focused without a focus background: the hover look, hovered or not.
        {false, false, false, true, true, &m_Style.m_Hover},
        {true, true, true, false, true, &m_Style.m_OnActive},
        // Disabled: normal when off, on-normal when on (normal while on-normal has no background).
        {true, true, false, true, false, &m_Style.m_Normal},
        {true, true, true, true, false, &m_Style.m_Normal},
    };
    for (Case const& c : cases)
    {
        GUIStyle::SetEnabled(c.enabled);
        EXPECT_EQ(m_Style.GetGuiStyleState(c.hover, c.active, c.on, c.focus), c.expected)
            << c.hover << c.active << c.on << c.focus << c.enabled;
    }
    m_Style.m_OnNormal.m_Background = t;
    EXPECT_EQ(m_Style.GetGuiStyleState(true, true, true, true), &m_Style.m_OnNormal);
}

TEST_F(GUIStyleTest, ContentIsPlacedInsideThePaddingByAnchorAndImagePosition)
{
    m_Style.m_Padding.m_Left = m_Style.m_Padding.m_Right = m_Style.m_Padding.m_Top = m_Style.m_Padding.m_Bottom = 4;
    const UTF16String text = Text("ab");
    Texture2D* image = MakeTexture(200, 50, {255, 0, 0, 255});
    struct Case
    {
        char const* name;
        int imagePosition, alignment;
        bool withText, withImage;
        Rectf textRect, imageRect;
    };
    const std::vector<Case> cases = {
        {"text only", 3, 0, true, false, Rectf(3, 4, 16, 12), Rectf(0, 0, 0, 0)},
        {"image left without image", 0, 0, true, false, Rectf(4, 4, 16, 12), Rectf(4, 10, 0, 0)},
        {"centred text", 3, 4, true, false, Rectf(41, 4, 16, 12), Rectf(0, 0, 0, 0)},
        {"lower right text", 3, 8, true, false, Rectf(79, 4, 16, 12), Rectf(0, 0, 0, 0)},
        // A 200 x 50 image in a 92 x 12 content area shrinks to fit: scale min(92/200, 12/50).
        {"image only", 2, 0, false, true, Rectf(0, 0, 0, 0), Rectf(4, 4, 48, 12)},
    };
    for (Case const& c : cases)
    {
        m_Style.m_ImagePosition = c.imagePosition;
        m_Style.m_Alignment = c.alignment;
        const GUIStyle::ContentLayout layout =
            m_Style.LayoutContent(Rectf(0, 0, 100, 20), c.withText ? text : UTF16String(), c.withImage ? image : nullptr);
        EXPECT_EQ(layout.textRect, c.textRect) << c.name;
        EXPECT_EQ(layout.imageRect, c.imageRect) << c.name;
    }
    // No padding: a 200 x 50 image in a 100 x 40 area, image left, no text, is drawn 100 x 25.
    m_Style.m_Padding = RectOffset();
    m_Style.m_ImagePosition = 0;
    m_Style.m_Alignment = 0;
    EXPECT_EQ(m_Style.LayoutContent(Rectf(0, 0, 100, 40), UTF16String(), image).imageRect, Rectf(0, 0, 100, 25));
}

TEST_F(GUIStyleTest, MeasuresAgainstTheFontsGlyphMetrics)
{
    m_Style.m_Padding.m_Left = 3;
    m_Style.m_Padding.m_Right = 5;
    m_Style.m_Padding.m_Top = 1;
    m_Style.m_Padding.m_Bottom = 2;
    m_Style.m_ImagePosition = 0;
    const UTF16String text = Text("ab a");
    // "ab a": 10 + 6 + 4 + 10 wide, one line of 12.
    EXPECT_EQ(m_Style.CalcSize(text, nullptr), Vector2f(30 + 8, 12 + 3));
    // Nothing to show: one line's height.
    EXPECT_EQ(m_Style.CalcSize(UTF16String(), nullptr), Vector2f(8, 12 + 3));
    float low = 0, high = 0;
    m_Style.CalcMinMaxWidth(text, nullptr, &low, &high);
    EXPECT_EQ(low, 38.0f);
    EXPECT_EQ(high, 38.0f);
    // Word wrap: the minimum is at most 32 plus the padding; the height at a narrow width grows a line.
    m_Style.m_WordWrap = true;
    m_Style.CalcMinMaxWidth(text, nullptr, &low, &high);
    EXPECT_EQ(low, 38.0f);
    EXPECT_EQ(high, 38.0f);
    m_Style.CalcMinMaxWidth(Text("ab ab ab"), nullptr, &low, &high);
    EXPECT_EQ(low, 32.0f + 8);
    EXPECT_EQ(high, 56.0f + 8);
    EXPECT_EQ(m_Style.CalcHeight(text, nullptr, 28 + 8), 24.0f + 3);
    // Fixed height alone: measured width, fixed height.
    m_Style.m_WordWrap = false;
    m_Style.m_FixedHeight = 30;
    EXPECT_EQ(m_Style.CalcSize(text, nullptr), Vector2f(38, 30));
    EXPECT_EQ(m_Style.CalcHeight(text, nullptr, 10), 30.0f);
    EXPECT_EQ(m_Style.GetLineHeight(), 12.0f);
}

TEST_F(GUIStyleTest, CursorPositionsAndIndicesComeThroughThePaddingAndOffset)
{
    m_Style.m_Padding.m_Left = 4;
    m_Style.m_Padding.m_Top = 2;
    m_Style.m_ContentOffset = Vector2f(1, 1);
    const UTF16String text = Text("ab");
    EXPECT_EQ(m_Style.GetCursorPixelPosition(Rectf(10, 20, 100, 30), text, nullptr, 1), Vector2f(10 + 4 + 10 + 1, 20 + 2 + 1));
    EXPECT_EQ(m_Style.GetCursorStringIndex(Rectf(10, 20, 100, 30), text, nullptr, Vector2f(26, 25)), 1);
    EXPECT_EQ(m_Style.GetCursorStringIndex(Rectf(10, 20, 100, 30), text, nullptr, Vector2f(500, 25)), 2);
    // A word-wrapped image-only style has no generator.
    m_Style.m_WordWrap = true;
    m_Style.m_ImagePosition = 2;
    EXPECT_EQ(m_Style.GetCursorPixelPosition(Rectf(10, 20, 100, 30), text, nullptr, 1), Vector2f(0, 0));
    EXPECT_EQ(m_Style.GetCursorStringIndex(Rectf(10, 20, 100, 30), text, nullptr, Vector2f(26, 25)), 0);
}

TEST_F(GUIStyleTest, BackgroundDrawsAsANineSliceAtExactPixelsInsideTheClipArea)
{
    // A 4 x 4 texture: red left column, green elsewhere; a 1-pixel left border keeps the red one pixel wide.
    Texture2D* background = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    m_Objects.push_back(background);
    background->InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            UInt8* p = background->GetRawImageData() + 4 * (4 * y + x);
            const bool red = x == 0;
            p[0] = red ? 255 : 0;
            p[1] = red ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    background->UpdateImageDataDontTouchMipmap();
    background->SetFilterMode(0);
    m_Style.m_Normal.m_Background = background;
    m_Style.m_Border.m_Left = 1;

    BeginRepaint();
    m_Style.Draw(Rectf(20, 30, 40, 10), UTF16String(), nullptr, false, false, false, false);
    ExpectNear(GuiPixel(20, 35), {255, 0, 0}, "left border column");
    ExpectNear(GuiPixel(21, 35), {0, 255, 0}, "stretched centre");
    ExpectNear(GuiPixel(59, 39), {0, 255, 0}, "last pixel inside");
    ExpectNear(GuiPixel(60, 35), {0, 0, 0}, "right of the rectangle");
    ExpectNear(GuiPixel(30, 40), {0, 0, 0}, "below the rectangle");

    // Inside an area the same rectangle is relative to it and cut to it.
    GUIClip::Push(m_Event, 7, Rectf(100, 100, 30, 30), Vector2f(0, 0), Vector2f(0, 0), false);
    m_Style.Draw(Rectf(10, 10, 40, 10), UTF16String(), nullptr, false, false, false, false);
    ExpectNear(GuiPixel(110, 115), {255, 0, 0}, "area: left border");
    ExpectNear(GuiPixel(129, 115), {0, 255, 0}, "area: last column inside the clip");
    ExpectNear(GuiPixel(131, 115), {0, 0, 0}, "area: cut by the clip");
    GUIClip::Pop(m_Event, 7);

    // Tints and the disabled look: half alpha over black.
    GUIStyle::SetBackgroundColor(ColorRGBAf(1, 1, 1, 1));
    GUIStyle::SetEnabled(false);
    m_Style.Draw(Rectf(200, 200, 20, 20), UTF16String(), nullptr, false, false, false, false);
    ExpectNear(GuiPixel(210, 210), {0, 128, 0}, "disabled");
    GUIClip::End(7);
}

TEST_F(GUIStyleTest, TextCursorAndSelectionBars)
{
    // Selections spanning three lines draw three bars; one ending at a line's start draws two.
    m_Style.m_Normal.m_TextColor = ColorRGBAf(1, 1, 1, 1);
    const UTF16String text = Text("aa\naa\naa");
    BeginRepaint();
    m_Style.DrawWithTextSelection(Rectf(0, 0, 100, 100), text, nullptr, false, false, false, true, 1, 7, ColorRGBAf(1, 0, 0, 1),
                                  ColorRGBAf(0, 0, 1, 1));
    ExpectNear(GuiPixel(50, 5), {0, 0, 255}, "first line after the start");
    ExpectNear(GuiPixel(50, 17), {0, 0, 255}, "middle line, full width");
    ExpectNear(GuiPixel(10, 29), {0, 0, 255}, "last line up to the end");
    ExpectNear(GuiPixel(50, 29), {0, 0, 0}, "last line after the end");
    GUIClip::End(7);

    BeginRepaint();
    m_Style.DrawWithTextSelection(Rectf(0, 0, 100, 100), text, nullptr, false, false, false, true, 1, 6, ColorRGBAf(1, 0, 0, 1),
                                  ColorRGBAf(0, 0, 1, 1));
    ExpectNear(GuiPixel(0, 29), {0, 0, 0}, "nothing on the line the selection ends at the start of");
    // A cursor: one pixel wide, one line high; none while disabled.
    m_Style.DrawWithTextSelection(Rectf(0, 50, 100, 50), Text("aa"), nullptr, false, false, false, true, 1, 1, ColorRGBAf(1, 0, 0, 1),
                                  ColorRGBAf(0, 0, 1, 1));
    ExpectNear(GuiPixel(10, 55), {255, 0, 0}, "cursor");
    ExpectNear(GuiPixel(9, 55), {0, 0, 0}, "left of the cursor");
    GUIStyle::SetEnabled(false);
    m_Style.DrawWithTextSelection(Rectf(0, 80, 100, 20), Text("aa"), nullptr, false, false, false, true, 1, 1, ColorRGBAf(1, 0, 0, 1),
                                  ColorRGBAf(0, 0, 1, 1));
    ExpectNear(GuiPixel(10, 85), {0, 0, 0}, "no cursor while disabled");
    GUIClip::End(7);
}

TEST_F(GUIStyleTest, PassesOfOneDeliveryLoadTheViewOnceUnlessAnotherDrawChangedIt)
{
    Texture2D* white = MakeTexture(2, 2, {255, 255, 255, 255});
    m_Style.m_Normal.m_Background = white;
    m_Event.Init();
    m_Event.type = 7;
    auto pass = [&](Rectf const& rect) {
        GUIClip::Begin(m_Event, 7);
        m_Style.Draw(rect, UTF16String(), nullptr, false, false, false, false);
        GUIClip::End(7);
    };
    // The viewport loads of a pass (the device's own tests count its projection loads).
    auto viewportLoads = [&](Rectf const& rect) {
        ResetGLCallCounts();
        SetGLCallCounting(true);
        pass(rect);
        SetGLCallCounting(false);
        return GetGLCallCount(kGL_Viewport);
    };

    // In a delivery, the second pass finds them loaded and draws where the first would.
    GUIStyle::SetKeepGUIClipRectMatrix(true);
    BeginRepaint();
    GUIClip::End(7);
    pass(Rectf(20, 20, 4, 4));
    EXPECT_EQ(viewportLoads(Rectf(30, 30, 4, 4)), 0u) << "second pass of a delivery";
    ExpectNear(GuiPixel(21, 21), {255, 255, 255}, "first pass");
    ExpectNear(GuiPixel(31, 31), {255, 255, 255}, "second pass");

    // Another draw between two passes (a script's own camera or matrix): the next pass loads again.
    Matrix4x4f other;
    other.SetScale(Vector3f(0.25f, 0.25f, 1));
    m_Device->SetProjectionMatrix(other.GetPtr(), true);
    m_Device->SetViewport(0, 0, 50, 50);
    pass(Rectf(40, 40, 4, 4));
    ExpectNear(GuiPixel(41, 41), {255, 255, 255}, "after another draw");
    ExpectNear(GuiPixel(45, 45), {0, 0, 0}, "after another draw, outside");

    // Another clip rectangle between them (an area of the last pass): the next root pass sets its own.
    GUIStyle::SetGUIClipRect(Rectf(0, 0, 1, 1));
    pass(Rectf(50, 50, 4, 4));
    ExpectNear(GuiPixel(51, 51), {255, 255, 255}, "after another clip rectangle");
    GUIStyle::SetKeepGUIClipRectMatrix(false);
}
