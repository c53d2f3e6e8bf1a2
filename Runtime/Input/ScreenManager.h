#pragma once

// The state of the one screen: its orientation, which decides the size (320 x 480 in portrait,
// 480 x 320 in landscape), and the cursor flags desktop code expects. Not an engine object: one
// instance, made on first use, lives for the whole run.

#include "Runtime/Math/Rect.h"

#include <vector>

class ScreenManager
{
public:
    struct Resolution
    {
        int width;
        int height;
        int refreshRate;
    };
    // Where a new window rectangle goes (the render manager installs it): the window rectangle and the
    // device rectangle.
    typedef void WindowRectFunction(Rectf const& window, Rectf const* device);
    static void SetWindowRectFunction(WindowRectFunction* function);

    ScreenManager();

    int GetWidth() const { return m_Portrait ? 320 : 480; }
    int GetHeight() const { return m_Portrait ? 480 : 320; }
    Resolution GetCurrentResolution() const { return Resolution{320, 480, 60}; }
    std::vector<Resolution> GetResolutions(int) const { return std::vector<Resolution>(); }
    // Picks the orientation by aspect (sizes other than 320 x 480 and 480 x 320 log an error), tells
    // the render manager and stores the size in the preferences.
    bool SetResolution(int width, int height, bool fullScreen, int refreshRate);
    void SetIsFullScreen(bool fullScreen);
    bool GetIsFullScreen() const { return true; }
    void SetShowCursor(bool show);
    void SetLockCursor(bool lock);
    bool GetShowCursor() const { return m_CursorShown; }
    bool GetLockCursor() const { return m_CursorLocked; }

    bool m_Portrait;
    bool m_CursorVisible;
    bool m_MouseInWindow;
    bool m_CursorShown;
    bool m_CursorLocked;
    bool m_AllowCursorLock;
};

ScreenManager& GetScreenManager();
