// The windowed driver's input as the scene's scripts get it: mouse presses, drags and releases as
// finger 0 (a mirrored finger 1 with shift or ctrl) on the device point the window shows there, arrow
// keys and wheel as tilt samples toward the shown screen's sides, one per frame once used; and the
// idle-timer flag reaching the desktop's screen saver.

#include "PlatformDependent/iPhonePlayer/DeviceSettings.h"
#include "app-shell/WindowInputMapper.h"
#include "app-shell/WindowedDriver.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Every mapped call as a line of text.
class Recorder : public WindowInputSink
{
public:
    void Touch(long id, int phase, float x, float y, double timestamp) override
    {
        Add("touch %ld %d %g %g @%g", id, phase, x, y, timestamp);
    }
    void Accelerate(float x, float y, float z, double timestamp) override
    {
        Add("tilt %g %g %g @%g", x, y, z, timestamp);
    }
    std::vector<std::string> lines;

private:
    template <class... Args> void Add(char const* format, Args... args)
    {
        char line[96];
        snprintf(line, sizeof(line), format, args...);
        lines.push_back(line);
    }
};

SDL_Event Button(Uint32 type, Uint8 button, int x, int y)
{
    SDL_Event event = {};
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event Motion(int x, int y)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

SDL_Event Key(Uint32 type, SDL_Keycode key)
{
    SDL_Event event = {};
    event.type = type;
    event.key.keysym.sym = key;
    return event;
}

SDL_Event Wheel(int steps)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = steps;
    return event;
}

// One step: an event with its modifier state, or (end) the frame's end.
struct Step
{
    SDL_Event event;
    unsigned modifiers;
    bool end;
};

Step Ev(SDL_Event event, unsigned modifiers = 0)
{
    return Step{event, modifiers, false};
}
Step const kEndFrame = {SDL_Event{}, 0, true};

// The steps through a mapper, at time 1: what it handed on.
std::vector<std::string> Play(WindowInputMapper& mapper, std::vector<Step> const& steps)
{
    Recorder recorder;
    for (Step const& step : steps)
    {
        if (step.end)
            mapper.EndFrame(1.0, recorder);
        else
            mapper.MapEvent(step.event, step.modifiers, 1.0, recorder);
    }
    return recorder.lines;
}

TEST(WindowInputMapper, MouseAndKeysBecomeTouchesAndTilt)
{
    struct Case
    {
        char const* what;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    };
    Case const cases[] = {
        {"press, drag, release",
         {Ev(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20)), kEndFrame, Ev(Motion(15, 25)),
          Ev(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 16, 26)), Ev(Motion(30, 30))},
         {"touch 0 0 10 20 @1", "touch 0 1 15 25 @1", "touch 0 3 16 26 @1"}},
        {"other buttons and motion without a press are no touches",
         {Ev(Motion(1, 1)), Ev(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5)),
          Ev(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 5))},
         {}},
        {"a second press while held is not a second finger",
         {Ev(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 2)), Ev(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 4))},
         {"touch 0 0 1 2 @1"}},
        {"shift at the press mirrors finger 1 through the centre for the whole press",
         {Ev(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200), KMOD_LSHIFT), Ev(Motion(110, 210)),
          Ev(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 120, 220)), Ev(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6))},
         {"touch 0 0 100 200 @1", "touch 1 0 220 280 @1", "touch 0 1 110 210 @1", "touch 1 1 210 270 @1",
          "touch 0 3 120 220 @1", "touch 1 3 200 260 @1", "touch 0 0 5 6 @1"}},
        {"ctrl pressed after the press adds no finger",
         {Ev(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1)), Ev(Motion(2, 2), KMOD_RCTRL)},
         {"touch 0 0 1 1 @1", "touch 0 1 2 2 @1"}},
        {"no sample before the tilt is used", {kEndFrame, Ev(Key(SDL_KEYDOWN, SDLK_a)), kEndFrame}, {}},
        {"arrows tilt by half a g while held, one sample per frame",
         {Ev(Key(SDL_KEYDOWN, SDLK_LEFT)), Ev(Key(SDL_KEYDOWN, SDLK_UP)), kEndFrame, Ev(Key(SDL_KEYUP, SDLK_LEFT)),
          Ev(Key(SDL_KEYDOWN, SDLK_DOWN)), kEndFrame, kEndFrame, Ev(Key(SDL_KEYDOWN, SDLK_RIGHT)), kEndFrame},
         {"tilt -0.5 0.5 -1 @1", "tilt 0 -0.5 -1 @1", "tilt 0 -0.5 -1 @1", "tilt 0.5 -0.5 -1 @1"}},
        {"the wheel tilts y in tenths, within 1 g",
         {Ev(Wheel(3)), kEndFrame, Ev(Wheel(20)), kEndFrame, Ev(Wheel(-25)), kEndFrame},
         {"tilt 0 0.3 -1 @1", "tilt 0 1 -1 @1", "tilt 0 -1 -1 @1"}},
    };
    for (Case const& c : cases)
    {
        WindowInputMapper mapper(320, 480);
        EXPECT_EQ(c.expected, Play(mapper, c.steps)) << c.what;
    }
}

// The screen as a window shows it: turned (landscape), the shown top left is the device's top right, so
// a click lands on the device point it shows; a window of another shape shows the screen centred
// between bars (clicks on a bar land on the screen's edge); the arrows tilt toward the shown sides.
TEST(WindowInputMapper, ClicksAndTiltFollowTheScreenAsShown)
{
    struct Case
    {
        char const* what;
        int width, height;
        bool turned;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    };
    Case const cases[] = {
        {"turned: the window's corners are the device's",
         480, 320, true,
         {Ev(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0, 0)), kEndFrame, Ev(Motion(480, 0)), Ev(Motion(0, 320)),
          Ev(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 440, 280))},
         {"touch 0 0 320 0 @1", "touch 0 1 320 480 @1", "touch 0 1 0 0 @1", "touch 0 3 40 440 @1"}},
        {"turned and mirrored through the centre",
         480, 320, true,
         {Ev(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 120, 80), KMOD_LCTRL)},
         {"touch 0 0 240 120 @1", "touch 1 0 80 360 @1"}},
        {"upright at twice the size",
         640, 960, false,
         {Ev(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 300))},
         {"touch 0 0 50 150 @1"}},
        {"turned in a square window: bars above and below",
         960, 960, true,
         {Ev(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0, 160)), Ev(Motion(960, 800)), Ev(Motion(480, 0))},
         {"touch 0 0 320 0 @1", "touch 0 1 0 480 @1", "touch 0 1 320 240 @1"}},
        {"turned: right tilts toward the device's bottom, up toward its right",
         480, 320, true,
         {Ev(Key(SDL_KEYDOWN, SDLK_RIGHT)), kEndFrame, Ev(Key(SDL_KEYUP, SDLK_RIGHT)), Ev(Key(SDL_KEYDOWN, SDLK_UP)), kEndFrame,
          Ev(Wheel(-2)), kEndFrame},
         {"tilt 0 -0.5 -1 @1", "tilt 0.5 0 -1 @1", "tilt 0.3 0 -1 @1"}},
    };
    for (Case const& c : cases)
    {
        WindowInputMapper mapper(320, 480);
        mapper.SetView(c.width, c.height, c.turned);
        EXPECT_EQ(c.expected, Play(mapper, c.steps)) << c.what;
    }
}

// A click shorter than a frame: the frame after the press sees the finger down, the one after that sees
// it lifted; a press that follows a held release ends the first touch before it begins.
TEST(WindowInputMapper, AReleaseInThePressesFrameWaitsForTheNextFrame)
{
    struct Case
    {
        char const* what;
        std::vector<Step> steps;
        // What reached the sink before each frame (each kEndFrame), and after the last
        std::vector<std::vector<std::string>> frames;
    };
    Case const cases[] = {
        {"a click within one frame",
         {Ev(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20)), Ev(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 11, 21)),
          kEndFrame, kEndFrame, kEndFrame},
         {{"touch 0 0 10 20 @1"}, {"touch 0 3 11 21 @1"}, {}, {}}},
        {"a press held over a frame is released at once",
         {Ev(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20)), kEndFrame,
          Ev(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 11, 21)), kEndFrame},
         {{"touch 0 0 10 20 @1"}, {"touch 0 3 11 21 @1"}, {}}},
        {"a second click before the first one's release was delivered",
         {Ev(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 2)), Ev(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 2)),
          kEndFrame, Ev(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6)), Ev(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 6)),
          kEndFrame, kEndFrame},
         {{"touch 0 0 1 2 @1"}, {"touch 0 3 1 2 @1", "touch 0 0 5 6 @1"}, {"touch 0 3 5 6 @1"}, {}}},
        {"a mirrored click lifts both fingers a frame later",
         {Ev(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200), KMOD_LSHIFT),
          Ev(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 200)), kEndFrame, kEndFrame},
         {{"touch 0 0 100 200 @1", "touch 1 0 220 280 @1"}, {"touch 0 3 100 200 @1", "touch 1 3 220 280 @1"}, {}}},
    };
    for (Case const& c : cases)
    {
        WindowInputMapper mapper(320, 480);
        Recorder recorder;
        std::vector<std::vector<std::string>> frames(1);
        for (Step const& step : c.steps)
        {
            if (step.end)
            {
                mapper.EndFrame(1.0, recorder);
                frames.back() = recorder.lines;
                recorder.lines.clear();
                frames.emplace_back();
            }
            else
                mapper.MapEvent(step.event, step.modifiers, 1.0, recorder);
        }
        frames.back() = recorder.lines;
        EXPECT_EQ(c.frames, frames) << c.what;
    }
}

TEST(WindowInputMapper, OnlyInputEventsAreTaken)
{
    WindowInputMapper mapper(320, 480);
    Recorder recorder;
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(mapper.MapEvent(quit, 0, 0.0, recorder));
    EXPECT_FALSE(mapper.MapEvent(Key(SDL_KEYDOWN, SDLK_SPACE), 0, 0.0, recorder));
    EXPECT_TRUE(mapper.MapEvent(Key(SDL_KEYUP, SDLK_DOWN), 0, 0.0, recorder));
    EXPECT_TRUE(mapper.MapEvent(Motion(0, 0), 0, 0.0, recorder));
}

// The script's screenCanDarken reaches the screen saver once the windowed driver installed its function.
TEST(WindowedDriver, TheIdleTimerFlagHoldsTheScreenSaverOff)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    iphone::SetIdleTimerFunction(&WindowedDriver::ApplyIdleTimer);
    iphone::SetIdleTimerEnabled(false);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    EXPECT_FALSE(iphone::IsIdleTimerEnabled());
    iphone::SetIdleTimerEnabled(true);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    iphone::SetIdleTimerFunction(nullptr);
    iphone::SetIdleTimerEnabled(false);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "no function installed: the flag only";
    iphone::SetIdleTimerEnabled(true);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    unsetenv("SDL_VIDEODRIVER");
}
} // namespace
