// The managed GUI's drawing, read back from a headless frame: the GuiDrawing behaviour draws built-in
// skin controls at fixed rectangles; the frame shows the skin's colours (from the skin's description)
// inside the rectangles and the untouched background around them, a label's text in the skin's colour
// only inside its rectangle, a scroll view clipped to its own rectangle and textures fitted and cropped
// to their aspect.

#include "tests/Shell/GameScriptFixture.h"

#include <sys/stat.h>

#include <functional>

namespace
{
const int kGuiFrameWidth = 320, kGuiFrameHeight = 480;

struct Area
{
    int x0, y0, x1, y1; // x1, y1 exclusive
};

// The rectangles of GuiDrawing.
const Area kBox = {20, 20, 120, 80}, kButton = {20, 100, 120, 140}, kLabel = {20, 160, 140, 190},
           kScrollView = {160, 200, 280, 280}, kFitted = {180, 20, 280, 120}, kCropped = {20, 300, 80, 360};

// The fill and edge colours (RGBA bytes) of a built-in skin texture, from the skin's generator.
std::vector<int> SkinTexture(std::string const& name)
{
    std::string source = ReadText(std::string(KRELO_SOURCE_ROOT) + "/tools/kdata/builtin/make_skin.py");
    std::smatch found;
    std::string const byte = R"((\d+), )";
    std::regex entry("\\(\\d+, \"" + name + R"(", \()" + byte + byte + byte + R"((\d+)\), \()" + byte + byte + byte + R"((\d+)\)\))");
    std::vector<int> colours;
    if (std::regex_search(source, found, entry))
        for (size_t i = 1; i < found.size(); ++i)
            colours.push_back(std::stoi(found[i]));
    return colours;
}

class GuiFrameTest : public GameScriptTest
{
protected:
    typedef std::vector<int> Pixel;

    // Runs the drawing behaviour for a few frames and reads the last one written.
    void RunAndRead()
    {
        BuildCheckBundle("GuiDrawing");
        ASSERT_FALSE(HasFatalFailure());
        std::string const frames = shots.File("frames");
        mkdir(frames.c_str(), 0755);
        PlayerRun run = RunPlayer("--headless --frames 4 --shots '" + frames + "' --every 3 '" + Bundle() + "'", environment);
        ASSERT_EQ(0, run.status) << RunReport(run);
        log = run.output;
        int width = 0, height = 0;
        rgb = ReadPNG(frames + "/frame-000003.png", &width, &height);
        ASSERT_EQ(kGuiFrameWidth, width);
        ASSERT_EQ(kGuiFrameHeight, height);
        ASSERT_EQ(size_t(kGuiFrameWidth * kGuiFrameHeight * 3), rgb.size());
    }
    Pixel At(int x, int y) const
    {
        const size_t at = (size_t(y) * kGuiFrameWidth + size_t(x)) * 3;
        return {rgb[at], rgb[at + 1], rgb[at + 2]};
    }
    // The colour logged as "skin NAME r g b a", in 0..1.
    std::vector<float> Logged(std::string const& name) const
    {
        std::smatch found;
        std::regex line("skin " + name + " ([-0-9.E]+) ([-0-9.E]+) ([-0-9.E]+) ([-0-9.E]+)");
        if (!std::regex_search(log, found, line))
            return {};
        return {std::stof(found[1]), std::stof(found[2]), std::stof(found[3]), std::stof(found[4])};
    }
    static bool Near(Pixel const& a, Pixel const& b, int tolerance = 6)
    {
        for (int c = 0; c < 3; ++c)
            if (std::abs(a[c] - b[c]) > tolerance)
                return false;
        return true;
    }
    int Count(Area const& area, std::function<bool(Pixel const&)> const& test) const
    {
        int n = 0;
        for (int y = area.y0; y < area.y1; ++y)
            for (int x = area.x0; x < area.x1; ++x)
                n += test(At(x, y)) ? 1 : 0;
        return n;
    }
    // The band of the given width around an area, as four areas.
    static std::vector<Area> Around(Area const& a, int band)
    {
        return {{a.x0 - band, a.y0 - band, a.x1 + band, a.y0}, {a.x0 - band, a.y1, a.x1 + band, a.y1 + band},
                {a.x0 - band, a.y0, a.x0, a.y1}, {a.x1, a.y0, a.x1 + band, a.y1}};
    }

    TempFolder shots;
    std::string log;
    std::vector<UInt8> rgb;
};
} // namespace

TEST_F(GuiFrameTest, SkinControlsTextTexturesAndClipsDrawWhereTheyAre)
{
    RunAndRead();
    ASSERT_FALSE(HasFatalFailure());
    // The bundle names no built-in resources of its own: the engine's skin and font are there
    EXPECT_EQ(std::string::npos, log.find("could not be loaded")) << log;
    EXPECT_EQ(std::string::npos, log.find("Exception")) << log;
    const Pixel background = At(300, 460);
    auto isBackground = [&](Pixel const& p) { return Near(p, background, 2); };
    // Nothing is drawn in the bottom half of the screen
    EXPECT_EQ(kGuiFrameWidth * 100, Count({0, 370, kGuiFrameWidth, 470}, isBackground));

    // The box and the button: the skin's fill colour inside, its edge colour at the rim (each over the
    // black background by its alpha; the frame is 16-bit), the band just outside untouched
    struct Case
    {
        char const* texture;
        Area area;
    } const cases[] = {{"box", kBox}, {"button", kButton}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.texture);
        std::vector<int> skin = SkinTexture(c.texture);
        ASSERT_EQ(8u, skin.size());
        auto over = [&](int first) {
            return Pixel{skin[first] * skin[first + 3] / 255, skin[first + 1] * skin[first + 3] / 255, skin[first + 2] * skin[first + 3] / 255};
        };
        const Pixel fill = over(0), edge = over(4);
        ASSERT_TRUE(Near(background, {0, 0, 0}, 2));
        const Area inside = {c.area.x0 + 8, c.area.y0 + 8, c.area.x1 - 8, c.area.y1 - 8};
        EXPECT_EQ((inside.x1 - inside.x0) * (inside.y1 - inside.y0), Count(inside, [&](Pixel const& p) { return Near(p, fill, 10); }));
        const Pixel rim = At(c.area.x0, (c.area.y0 + c.area.y1) / 2);
        EXPECT_TRUE(Near(rim, edge, 10)) << rim[0] << " " << rim[1] << " " << rim[2];
        for (Area const& band : Around(c.area, 3))
            EXPECT_EQ((band.x1 - band.x0) * (band.y1 - band.y0), Count(band, isBackground));
    }

    // The label's text: its brightest pixel in the skin's text colour, text pixels inside the rectangle
    // and none in the band around it
    std::vector<float> text = Logged("label");
    ASSERT_EQ(4u, text.size()) << log;
    Pixel brightest = background;
    for (int y = kLabel.y0; y < kLabel.y1; ++y)
        for (int x = kLabel.x0; x < kLabel.x1; ++x)
            if (At(x, y)[0] + At(x, y)[1] + At(x, y)[2] > brightest[0] + brightest[1] + brightest[2])
                brightest = At(x, y);
    EXPECT_TRUE(Near(brightest, {int(text[0] * 255 + 0.5f), int(text[1] * 255 + 0.5f), int(text[2] * 255 + 0.5f)}, 8))
        << brightest[0] << " " << brightest[1] << " " << brightest[2];
    auto isText = [&](Pixel const& p) { return !isBackground(p); };
    EXPECT_GT(Count(kLabel, isText), 20);
    for (Area const& band : Around(kLabel, 6))
        EXPECT_EQ(0, Count(band, isText));

    // A 2:1 red texture fitted into a square fills its middle half, with nothing above or below; a
    // blue-red-red-blue strip cropped into a square shows only its red middle, and nothing outside
    auto isRed = [](Pixel const& p) { return p[0] > 240 && p[1] < 10 && p[2] < 10; };
    EXPECT_EQ(100 * 46, Count({kFitted.x0, kFitted.y0 + 27, kFitted.x1, kFitted.y0 + 73}, isRed));
    EXPECT_EQ(100 * 24, Count({kFitted.x0, kFitted.y0, kFitted.x1, kFitted.y0 + 24}, isBackground));
    EXPECT_EQ(100 * 24, Count({kFitted.x0, kFitted.y0 + 76, kFitted.x1, kFitted.y1}, isBackground));
    EXPECT_EQ(60 * 60, Count(kCropped, isRed));
    for (Area const& band : Around(kCropped, 4))
        EXPECT_EQ((band.x1 - band.x0) * (band.y1 - band.y0), Count(band, isBackground));

    // The scroll view's huge box covers its rectangle and nothing outside it
    EXPECT_EQ(0, Count({kScrollView.x0 + 2, kScrollView.y0 + 2, kScrollView.x1 - 20, kScrollView.y1 - 20}, isBackground));
    for (Area const& band : Around(kScrollView, 10))
        EXPECT_EQ((band.x1 - band.x0) * (band.y1 - band.y0), Count(band, isBackground));
}

// The GUI at any surface size and in both orientations: ScreenCorners' red block at the GUI's top left
// and its green button at the bottom right land where the device's screen shows them (the surface holds
// the screen's points at its own pixel size; in landscape the screen's top left is the surface's top
// right), and a touch at the button's point presses it.
TEST_F(GameScriptTest, TheGuiFollowsTheSurfaceSizeInBothOrientations)
{
    struct Size
    {
        int width, height;
    } const sizes[] = {{320, 480}, {480, 320}, {640, 960}, {768, 1024}};
    for (bool landscape : {false, true})
    {
        BuildCheckBundle("ScreenCorners", Json{{"landscape", landscape}});
        ASSERT_FALSE(HasFatalFailure());
        // The button's middle: GUI (440, 280) in landscape, (280, 440) in portrait, touched in the
        // device's portrait points.
        TempFolder run;
        std::string const script = run.File("touch.txt");
        std::string const touch = landscape ? "40 440" : "280 440";
        std::ofstream(script) << "3 touch 1 began " << touch << "\n5 touch 1 ended " << touch << "\n";
        for (Size const& size : sizes)
        {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + (landscape ? " landscape" : " portrait"));
            std::string const frames = run.File(std::to_string(size.width) + "x" + std::to_string(size.height) + (landscape ? "l" : "p"));
            mkdir(frames.c_str(), 0755);
            PlayerRun played = RunPlayer("--headless --frames 8 --every 6 --size " + std::to_string(size.width) + "x" +
                                             std::to_string(size.height) + " --input '" + script + "' --shots '" + frames + "' '" + Bundle() + "'",
                                         environment);
            ASSERT_EQ(0, played.status) << played.output;
            EXPECT_NE(std::string::npos, played.output.find(landscape ? "corners screen 480x320" : "corners screen 320x480")) << played.output;
            EXPECT_NE(std::string::npos, played.output.find("corner button pressed")) << played.output;
            int width = 0, height = 0;
            std::vector<UInt8> const rgb = ReadPNG(frames + "/frame-000006.png", &width, &height);
            ASSERT_EQ(size.width, width);
            ASSERT_EQ(size.height, height);
            // A GUI point as the frame's pixel (rows top first).
            const float sx = size.width / 320.0f, sy = size.height / 480.0f;
            auto at = [&](float gx, float gy) {
                const float vx = landscape ? 320.0f - gy : gx, vy = landscape ? gx : gy;
                const size_t i = (size_t(vy * sy) * size_t(width) + size_t(vx * sx)) * 3;
                return std::vector<int>{rgb[i], rgb[i + 1], rgb[i + 2]};
            };
            auto isRed = [](std::vector<int> const& p) { return p[0] > 200 && p[1] < 40 && p[2] < 40; };
            auto isGreen = [](std::vector<int> const& p) { return p[0] < 40 && p[1] > 200 && p[2] < 40; };
            for (float gy = 3; gy < 30; gy += 6)
                for (float gx = 3; gx < 40; gx += 6)
                    EXPECT_TRUE(isRed(at(gx, gy))) << gx << "," << gy;
            for (auto const& outside : {std::make_pair(48.0f, 15.0f), std::make_pair(20.0f, 38.0f), std::make_pair(60.0f, 60.0f)})
                EXPECT_FALSE(isRed(at(outside.first, outside.second))) << outside.first << "," << outside.second;
            const float right = landscape ? 480.0f : 320.0f, bottom = landscape ? 320.0f : 480.0f;
            EXPECT_TRUE(isGreen(at(right - 40, bottom - 40)));
            EXPECT_FALSE(isGreen(at(right - 40, bottom - 80)));
        }
    }
}
