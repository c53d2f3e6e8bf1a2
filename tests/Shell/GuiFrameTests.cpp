// The managed GUI's drawing, read back from a headless frame: the GuiDrawing behaviour draws built-in
// skin controls at fixed rectangles; the frame shows the skin's framed looks inside the rectangles and
// the untouched background around them, a label's text in the skin's colour only inside its rectangle
// and a scroll view clipped to its own rectangle.

#include "tests/Shell/GameScriptFixture.h"

#include <sys/stat.h>

#include <functional>

namespace
{
const int kWidth = 320, kHeight = 480;

struct Area
{
    int x0, y0, x1, y1; // x1, y1 exclusive
};

// The rectangles of GuiDrawing.
const Area kBox = {20, 20, 120, 80}, kButton = {20, 100, 120, 140}, kLabel = {20, 160, 140, 190},
           kScrollView = {160, 200, 280, 280};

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
        ASSERT_EQ(0, run.status) << run.output;
        log = run.output;
        int width = 0, height = 0;
        rgb = ReadPNG(frames + "/frame-000003.png", &width, &height);
        ASSERT_EQ(kWidth, width);
        ASSERT_EQ(kHeight, height);
        ASSERT_EQ(size_t(kWidth * kHeight * 3), rgb.size());
    }
    Pixel At(int x, int y) const
    {
        const size_t at = (size_t(y) * kWidth + size_t(x)) * 3;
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

TEST_F(GuiFrameTest, SkinControlsTextAndClipsDrawWhereTheyAre)
{
    RunAndRead();
    ASSERT_FALSE(HasFatalFailure());
    const Pixel background = At(300, 460);
    auto isBackground = [&](Pixel const& p) { return Near(p, background, 2); };
    // Nothing is drawn in the bottom half of the screen
    EXPECT_EQ(kWidth * 100, Count({0, 370, kWidth, 470}, isBackground));

    // The box and the button: each fills its inside with one colour of its own skin look, framed by a
    // lighter edge, and leaves the band just outside it untouched
    Pixel insides[2];
    Area const areas[] = {kBox, kButton};
    for (int i = 0; i < 2; ++i)
    {
        Area const& a = areas[i];
        SCOPED_TRACE(i == 0 ? "box" : "button");
        insides[i] = At((a.x0 + a.x1) / 2, (a.y0 + a.y1) / 2);
        EXPECT_FALSE(Near(insides[i], background));
        const Area inside = {a.x0 + 8, a.y0 + 8, a.x1 - 8, a.y1 - 8};
        EXPECT_EQ((inside.x1 - inside.x0) * (inside.y1 - inside.y0), Count(inside, [&](Pixel const& p) { return Near(p, insides[i], 2); }));
        const Pixel edge = At(a.x0, (a.y0 + a.y1) / 2);
        EXPECT_GT(edge[0] + edge[1] + edge[2], insides[i][0] + insides[i][1] + insides[i][2] + 30) << "edge";
        for (Area const& band : Around(a, 3))
            EXPECT_EQ((band.x1 - band.x0) * (band.y1 - band.y0), Count(band, isBackground));
    }
    EXPECT_FALSE(Near(insides[0], insides[1])) << "the box and the button share a look";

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

    // The scroll view's huge box covers its rectangle and nothing outside it
    EXPECT_EQ(0, Count({kScrollView.x0 + 2, kScrollView.y0 + 2, kScrollView.x1 - 20, kScrollView.y1 - 20}, isBackground));
    for (Area const& band : Around(kScrollView, 10))
        EXPECT_EQ((band.x1 - band.x0) * (band.y1 - band.y0), Count(band, isBackground));
}
