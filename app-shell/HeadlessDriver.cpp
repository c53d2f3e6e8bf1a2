#include "app-shell/HeadlessDriver.h"

#include "Runtime/Audio/AudioOutput.h"

#include "PlatformDependent/iPhonePlayer/URLOpener.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Misc/Player/PlayerLoop.h"

#include <cstdio>

namespace
{
long gTicks = 0;
double VirtualClock()
{
    return static_cast<double>(gTicks) / 60.0;
}

// Nothing is opened without a desktop: the address goes to the log.
bool RecordURL(std::string const& url)
{
    printf("-> OpenURL(%s)\n", url.c_str());
    return true;
}
} // namespace

bool HeadlessDriver::OpenSurface(int* width, int* height)
{
    if (!m_Context.Create(m_Line.width, m_Line.height))
    {
        printf("Failed to create the drawing surface: %s\n", m_Context.GetError().c_str());
        return false;
    }
    // An error left by the surface's creation means it cannot be drawn into.
    if (ReportGLError("CreateWindowSurface"))
    {
        m_Context.Destroy();
        return false;
    }
    *width = m_Context.GetWidth();
    *height = m_Context.GetHeight();
    return true;
}

void HeadlessDriver::PresentSurface()
{
    // 1. An error left by the frame is reported.
    ReportGLError("PresentSurface");
    // 2. The frame is written when it is one the command line asks for.
    WriteShot(m_Context.GetWidth(), m_Context.GetHeight(), m_PresentingLast);
    // 3. The next frame starts cleared when it is drawn.
    DecideDrawing();
    if (!IsGfxDeviceCreated() || GetGfxDevice().GetBackBufferDrawing())
        ClearSurface();
    // 4. The frame is finished, as a swap finishes it: until then the driver keeps every vertex upload
    //    of the frame (and of every frame before it).
    if (g_GL != nullptr)
        g_GL->Finish();
    m_FramePending = false;
}

int HeadlessDriver::Run()
{
    long frames = m_Line.frames < 0 ? 300 : m_Line.frames;
    m_LastPassFrame = m_Script.LastPassFrame(frames);
    Start();
    for (long frame = 0; frame < frames; frame++)
        if (!Frame(frame))
            break;
    return Finish();
}

void HeadlessDriver::Start()
{
    gTicks = 0;
    TimeManager::SetRealtimeFunction(&VirtualClock);
    // The clock is the same every run, and so are the scripts' random numbers.
    gScriptingRand.SetSeed(0);
    SetURLOpenFunction(&RecordURL);
    InstallShellCallbacks();
    m_Delegate.DidFinishLaunching(m_Line.bundle);
    DecideDrawing();
}

void HeadlessDriver::DecideDrawing()
{
    if (!IsGfxDeviceCreated())
        return;
    // A script that stops reading may have lost the pause or quit that ends the run: every frame may be its last.
    if (!m_Script.ReadError().empty())
        m_LastPassFrame = -1;
    const bool last = m_LastPassFrame < 0 || m_Frame >= m_LastPassFrame;
    GetGfxDevice().SetBackBufferDrawing(m_Line.drawEveryFrame || IsShot(m_PresentedFrames, last));
}

bool HeadlessDriver::Frame(long frame)
{
    if (!PlayFrame(frame))
        return false;
    MixFrameSound();
    return true;
}

bool HeadlessDriver::PlayFrame(long frame)
{
    m_Frame = frame;
    if (!DeliverScript(frame, VirtualClock()))
        return false;
    gTicks++;
    // A paused player runs no loop pass and draws nothing.
    const bool draws = !GetPlayerPause();
    m_Delegate.Repaint();
    m_FramePending = m_FramePending || draws;
    return true;
}

void HeadlessDriver::MixFrameSound()
{
    // 1/60 s of the loopback mix, kept when it is to be written.
    m_FrameMix.clear();
    RenderAudioOutput(kAudioOutputRate / 60, m_Line.audioOut.empty() ? m_FrameMix : m_Mix);
}

int HeadlessDriver::Finish()
{
    // The last frame drawn is presented (and written, whatever --every says) before the end: a pass
    // presents only the frame before it.
    if (m_FramePending && m_Context.GetWidth() > 0)
    {
        m_PresentingLast = true;
        PresentSurface();
        m_PresentingLast = false;
    }
    m_Delegate.WillTerminate();
    TimeManager::SetRealtimeFunction(nullptr);
    SetURLOpenFunction(nullptr);
    // The mix, written atomically.
    std::string error;
    if (!m_Line.audioOut.empty() && !WriteWavFile(m_Line.audioOut, m_Mix, kAudioOutputChannels, kAudioOutputRate, &error))
    {
        fprintf(stderr, "krelo-player: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
