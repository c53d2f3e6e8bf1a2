#include "app-shell/ShellDelegate.h"

#include "PlatformDependent/iPhonePlayer/Input/iPhoneInputImpl.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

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
    bool const ends = phase >= iphone::kTouchEnded;
    // 1. The touch's place in the set; a new touch takes one while a slot is left. Only a touch that
    //    begins is new: a move, a rest or an end of one that is not down (never began, or ended) is dropped.
    auto found = std::find_if(m_Touches.begin(), m_Touches.end(), [id](KreloTouch const& t) { return t.id == id; });
    if (found == m_Touches.end())
    {
        if (m_Touches.size() >= static_cast<size_t>(iphone::kMaxTouches))
        {
            // The end of a touch that was never let in needs no word.
            if (!ends)
                IgnoreTouch(id);
            return;
        }
        if (phase != iphone::kTouchBegan)
            return;
        found = m_Touches.insert(m_Touches.end(), changed);
    }
    else
        *found = changed;
    // 2. Handed on with every touch of the event.
    int count = static_cast<int>(m_Touches.size());
    switch (phase)
    {
    case 0: KreloSendTouchesBegin(&changed, 1, m_Touches.data(), count); break;
    case 3: KreloSendTouchesEnded(&changed, 1, m_Touches.data(), count); break;
    case 4: KreloSendTouchesCancelled(&changed, 1, m_Touches.data(), count); break;
    default: KreloSendTouchesMoved(&changed, 1, m_Touches.data(), count); break;
    }
    // 3. Ended and cancelled touches leave the set after their event.
    if (ends)
    {
        m_Touches.erase(found);
        m_ToldFull = false;
    }
}

void ShellDelegate::IgnoreTouch(long id)
{
    ignoredTouches++;
    if (m_ToldFull)
        return;
    m_ToldFull = true;
    WarningString(Format("Touch %ld ignored: %d touches are down already; further touches are ignored until one ends",
                         id, static_cast<int>(iphone::kMaxTouches)));
}
