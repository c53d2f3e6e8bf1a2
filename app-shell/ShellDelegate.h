#pragma once

// The application delegate: turns the platform's events into the engine's entry points exactly as
// the phone's delegate did (launch, one repaint per timer tick, touches, accelerometer samples with
// the forced-registration watchdog, resign/become active as pause/resume, terminate as clean-up).
// Both drivers, headless and windowed, drive one of these.

#include "Runtime/Misc/SubsystemHooks.h"

#include <string>
#include <vector>

class ShellDelegate
{
public:
    enum
    {
        kRegistrationInterval = 90
    };

    void DidFinishLaunching(std::string const& bundlePath);
    void Repaint();
    void DidAccelerate(float x, float y, float z, double timestamp);
    void WillResignActive();
    void DidBecomeActive();
    void DidReceiveMemoryWarning();
    void WillTerminate();
    // A touch changed: the set of touches down is kept here and handed on with every event. It holds
    // as many touches as the engine has slots: a touch that starts while that many are down is
    // ignored (with one message until one of them leaves), so an event costs the same however many
    // touches came before it.
    void Touch(long id, int phase, float x, float y, double timestamp);
    void RegisterAccelerometer();

    // The accelerometer keeps this delegate until it is lost (tests lose it).
    bool accelerometerHasDelegate = false;
    bool accelerometerIsActive = false;
    int registrations = 0;
    // Touches ignored because the set was full.
    long ignoredTouches = 0;

private:
    void IgnoreTouch(long id);

    int m_FrameCounter = 0;
    std::vector<KreloTouch> m_Touches;
    // The full set's message was given; cleared when a touch leaves.
    bool m_ToldFull = false;
};
