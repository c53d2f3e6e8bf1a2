#include "app-shell/ShellDelegate.h"

#include "Runtime/Misc/Player/Player.h"

#include <algorithm>
#include <cstdio>

void ShellDelegate::DidFinishLaunching(std::string const& bundlePath)
{
    puts("-> applicationDidFinishLaunching()");
    KreloInitApplication(bundlePath.c_str());
    RegisterAccelerometer();
}

void ShellDelegate::RegisterAccelerometer()
{
    accelerometerHasDelegate = true;
    registrations++;
}

void ShellDelegate::Repaint()
{
    KreloInputProcess();
    KreloPlayerLoop();
    if (accelerometerIsActive && accelerometerHasDelegate)
        return;
    if (m_FrameCounter <= 0)
    {
        puts("-> force accelerometer registration");
        RegisterAccelerometer();
        m_FrameCounter = kRegistrationInterval;
    }
    m_FrameCounter--;
}

void ShellDelegate::DidAccelerate(float x, float y, float z, double timestamp)
{
    KreloDidAccelerate(x, y, z, timestamp);
    accelerometerIsActive = true;
}

void ShellDelegate::WillResignActive()
{
    puts("-> applicationDidResignActive()");
    KreloPause(true);
}

void ShellDelegate::DidBecomeActive()
{
    puts("-> applicationDidBecomeActive()");
    KreloPause(false);
}

void ShellDelegate::DidReceiveMemoryWarning()
{
    puts("WARNING -> applicationDidReceiveMemoryWarning()");
}

void ShellDelegate::WillTerminate()
{
    puts("-> applicationWillTerminate()");
    KreloCleanup();
}

void ShellDelegate::Touch(long id, int phase, float x, float y, double timestamp)
{
    KreloTouch changed = {id, phase, x, y, 1, timestamp};
    auto found = std::find_if(m_Touches.begin(), m_Touches.end(), [id](KreloTouch const& t) { return t.id == id; });
    if (found == m_Touches.end())
        found = m_Touches.insert(m_Touches.end(), changed);
    else
        *found = changed;
    std::vector<KreloTouch> all = m_Touches;
    // Ended and cancelled touches leave the set after this event.
    if (phase >= 3)
        m_Touches.erase(std::find_if(m_Touches.begin(), m_Touches.end(), [id](KreloTouch const& t) { return t.id == id; }));
    int count = static_cast<int>(all.size());
    switch (phase)
    {
    case 0: KreloSendTouchesBegin(&changed, 1, all.data(), count); break;
    case 3: KreloSendTouchesEnded(&changed, 1, all.data(), count); break;
    case 4: KreloSendTouchesCancelled(&changed, 1, all.data(), count); break;
    default: KreloSendTouchesMoved(&changed, 1, all.data(), count); break;
    }
}
