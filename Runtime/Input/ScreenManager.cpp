/*
 * Maps a requested resolution to one of two orientations of a fixed screen and holds the cursor
 * flags. SetResolution sets the orientation, hands the resulting rectangle to an installed
 * function and writes the size to the preferences; leaving full screen takes the same path with
 * the current size. One shared instance holds the state, while the installed function is kept
 * apart from it and may be null.
 */
#include "Runtime/Input/ScreenManager.h"

#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
char const kResolutionWidth[] = "Screenmanager Resolution Width";
char const kResolutionHeight[] = "Screenmanager Resolution Height";
char const kIsFullScreen[] = "Screenmanager Is Fullscreen mode";
ScreenManager::WindowRectFunction* gWindowRectFunction = nullptr;
} // namespace

void ScreenManager::SetWindowRectFunction(WindowRectFunction* function)
{
    gWindowRectFunction = function;
}

ScreenManager::ScreenManager()
    : m_Portrait(true), m_CursorVisible(true), m_MouseInWindow(false), m_CursorShown(true), m_CursorLocked(false),
      m_AllowCursorLock(false)
{
}

ScreenManager& GetScreenManager()
{
    static ScreenManager manager; // thread-safe on first use
    return manager;
}

bool ScreenManager::SetResolution(int width, int height, bool, int)
{
    if (!((width == 320 && height == 480) || (width == 480 && height == 320)))
        DebugStringToFile("Resolution not supported on iPhone", 0, "PlatformDependent/iPhonePlayer/ScreenManager",
                          __LINE__, kModeError);
    // A size that logged the error still goes on: 1024 x 768 selects landscape. This must come
    // before the calls below, which read the size back from the orientation.
    m_Portrait = width < height;
    if (gWindowRectFunction != nullptr)
    {
        Rectf window(0.0f, 0.0f, static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
        Rectf device(0.0f, 0.0f, 320.0f, 480.0f);
        gWindowRectFunction(window, &device);
    }
    SetShowCursor(m_CursorVisible);
    PlayerPrefs::SetInt(kResolutionWidth, GetWidth());
    PlayerPrefs::SetInt(kResolutionHeight, GetHeight());
    PlayerPrefs::SetInt(kIsFullScreen, 1);
    return true;
}

void ScreenManager::SetIsFullScreen(bool fullScreen)
{
    // The device never offers a windowed mode: a request for full screen changes nothing.
    if (fullScreen)
        return;
    SetResolution(GetWidth(), GetHeight(), false, 0);
}

void ScreenManager::SetShowCursor(bool show)
{
    m_CursorVisible = show;
    if (m_CursorShown != show)
        m_CursorShown = show;
}

void ScreenManager::SetLockCursor(bool lock)
{
    // Locking needs m_AllowCursorLock, which starts out false; unlocking works either way.
    m_CursorLocked = lock && m_AllowCursorLock;
}
