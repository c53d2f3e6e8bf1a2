#pragma once

// What the two drivers share: the command line, the delegate, the scripted input delivered before
// each frame's repaint, and the frames written on present.

#include "app-shell/CommandLine.h"
#include "app-shell/InputScript.h"
#include "app-shell/ShellDelegate.h"

class ShellDriver
{
public:
    ShellDriver(CommandLine const& line, InputScript const& script);
    virtual ~ShellDriver() {}
    // Starts the player, runs the frames, shuts down as terminate does; the exit status.
    virtual int Run() = 0;
    // Whether a frame asked for by --shots could not be written.
    bool ShotFailed() const { return m_ShotFailed; }

protected:
    // Installs the engine's callbacks to this driver (one driver per process).
    void InstallShellCallbacks();
    // Creates the context and the drawing surface; its size in pixels.
    virtual bool OpenSurface(int* width, int* height) = 0;
    virtual void PresentSurface() = 0;
    // Writes the frame being presented when it is one of every K or the run's last, and counts it.
    void WriteShot(int width, int height, bool last = false);
    // Whether the frame that will be presented as the given one (counted from 0) is written.
    bool IsShot(long frame, bool last) const;
    // The surface keeps no backing after a present: the next frame starts cleared.
    static void ClearSurface();
    // Delivers the scripted events of a frame; false when one of them quits.
    bool DeliverScript(long frame, double timestamp);

    CommandLine m_Line;
    InputScript m_Script;
    bool m_ScriptReadErrorTold = false;
    ShellDelegate m_Delegate;
    long m_PresentedFrames = 0;
    bool m_ShotFailed = false;

private:
    static ShellDriver* s_Active;
};

// The player process's start of the engine: every engine class registered, the script runtime, the
// GUI's hooks, touch input, the collection of unreferenced assets, the player's libraries' answers and the
// graphics device's installed, the class registry built; the class initialisers wait for the graphics stage.
void PreparePlayerProcess();

// Prints "OpenGLES error 0x%04X in %s" and answers true when the GL error flag was set.
bool ReportGLError(char const* where);
