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
    // A touch changed: the touch set is kept here and handed on with every event.
    void Touch(long id, int phase, float x, float y, double timestamp);
    void RegisterAccelerometer();

    // The accelerometer keeps this delegate until it is lost (tests lose it).
    bool accelerometerHasDelegate = false;
    bool accelerometerIsActive = false;
    int registrations = 0;

private:
    int m_FrameCounter = 0;
    std::vector<KreloTouch> m_Touches;
};
