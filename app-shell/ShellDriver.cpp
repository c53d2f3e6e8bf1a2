#include "app-shell/ShellDriver.h"

#include "app-shell/FrameWriter.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/Input/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/Camera/CaptureScreenshot.h"
#include "Runtime/Camera/RenderLayers/GUIClassRegistration.h"
#include "Runtime/Export/Bindings/ScriptBindings.h"
#include "Runtime/GUI/GUIHooks.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/Misc/AssetCollector.h"
#include "Runtime/Misc/Player/Player.h"

#include <cstdio>
#include <unistd.h>

namespace
{
// The engine resolves relative paths against the bundle: folders of the command line and the
// environment are taken from the working folder.
std::string AbsoluteFolder(std::string const& folder)
{
    if (folder.empty() || folder[0] == '/')
        return folder;
    char working[4096];
    if (getcwd(working, sizeof(working)) == nullptr)
        return folder;
    return std::string(working) + "/" + folder;
}
} // namespace

ShellDriver* ShellDriver::s_Active = nullptr;

bool ReportGLError(char const* where)
{
    if (g_GL == nullptr)
        return false;
    GLenum error = g_GL->GetError();
    if (error == GL_NO_ERROR)
        return false;
    printf("OpenGLES error 0x%04X in %s\n", static_cast<unsigned>(error), where);
    return true;
}

ShellDriver::ShellDriver(CommandLine const& line, InputScript const& script) : m_Line(line), m_Script(script) {}

void ShellDriver::InstallShellCallbacks()
{
    s_Active = this;
    ShellCallbacks callbacks;
    callbacks.openSurface = [](int* width, int* height) { return s_Active->OpenSurface(width, height); };
    callbacks.presentContext = [](KreloFrameStats const*) { s_Active->PresentSurface(); };
    SetShellCallbacks(callbacks);
    // Scripts' screenshots land in the frames folder when there is one, else beside the preferences.
    SetScreenshotFolder(m_Line.shotsFolder.empty() ? AbsoluteFolder(PlayerPrefs::StoreFolder()) + "/Screenshots"
                                                   : AbsoluteFolder(m_Line.shotsFolder));
}

void ShellDriver::WriteShot(int width, int height, bool last)
{
    long frame = m_PresentedFrames++;
    if (IsShot(frame, last))
    {
        std::string error;
        if (!WriteFramePNG(FramePath(m_Line.shotsFolder, frame), width, height, ReadFramebuffer(width, height), &error))
        {
            if (!m_ShotFailed)
                fprintf(stderr, "krelo-player: %s\n", error.c_str());
            m_ShotFailed = true;
        }
    }
}

bool ShellDriver::IsShot(long frame, bool last) const
{
    return !m_Line.shotsFolder.empty() && (frame % m_Line.every == 0 || last);
}

void ShellDriver::ClearSurface()
{
    if (g_GL != nullptr)
    {
        g_GL->ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        g_GL->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
}

bool ShellDriver::DeliverScript(long frame, double timestamp)
{
    ScriptedEventRange const events = m_Script.EventsOfFrame(frame);
    // A script that stops reading plays on without its later events: said once, when it happens
    if (!m_Script.ReadError().empty() && !m_ScriptReadErrorTold)
    {
        fprintf(stderr, "krelo-player: %s\n", m_Script.ReadError().c_str());
        m_ScriptReadErrorTold = true;
    }
    for (ScriptedEvent const& event : events)
    {
        switch (event.kind)
        {
        case ScriptedEvent::kTouch: m_Delegate.Touch(event.touchID, event.phase, event.x, event.y, timestamp); break;
        case ScriptedEvent::kTilt: m_Delegate.DidAccelerate(event.x, event.y, event.z, timestamp); break;
        case ScriptedEvent::kPause: m_Delegate.WillResignActive(); break;
        case ScriptedEvent::kResume: m_Delegate.DidBecomeActive(); break;
        case ScriptedEvent::kQuit: return false;
        }
    }
    return true;
}

void PreparePlayerProcess()
{
    EngineStart start;
    // Every engine class registers before anything else runs: the player's libraries and the GUI above them.
    start.classes = {&RegisterEngineClasses, &RegisterGUIClasses};
    // The script host and its bindings; the GUI's events and repaint in the frame loop, its behaviours and the
    // text mesh cache; touches and tilt; the collection of unreferenced assets after level loads; then the
    // answers of the libraries the player drives and of the graphics device its loop draws with.
    start.answers = {&InstallScriptRuntime, &InstallGUIHooks, &InstallTouchInput, &InstallAssetCollection,
                     &InstallPlayerAnswers, &InstallGfxDeviceAnswers};
    // The class initialisers run in the player's graphics stage.
    start.stage = kEngineStartWorld;
    StartEngine(start);
    puts("-> registered krelo classes");
}
