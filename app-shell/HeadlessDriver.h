#pragma once

#include "Runtime/Utilities/Types.h"

#include <vector>

// The driver without a display: a surfaceless EGL context whose offscreen framebuffer (RGB565 colour,
// 16-bit depth) is the drawing surface, and a virtual clock that advances exactly 1/60 s per repaint,
// so a run with the same data and input gives the same frames and log. Only the frames it writes are
// drawn (all of them with --draw-every-frame): the others run every engine step, and the device keeps
// their draws and clears off the driver.

#include "Platform/EGLHeadless/HeadlessGLContext.h"
#include "app-shell/ShellDriver.h"

class HeadlessDriver : public ShellDriver
{
public:
    using ShellDriver::ShellDriver;
    int Run() override;
    // Run in steps, for a caller that drives the frames itself (a benchmark): the start-up, one frame
    // (its scripted input, the loop pass and its sound; false when the script quits), and the clean-up
    // with the exit status. A frame is also two steps: the input and loop pass, then its sound (the
    // mix that a window's audio device does on its own thread).
    void Start();
    bool Frame(long frame);
    bool PlayFrame(long frame);
    void MixFrameSound();
    int Finish();

protected:
    bool OpenSurface(int* width, int* height) override;
    void PresentSurface() override;

private:
    // Whether the frame the current pass draws is drawn into the surface, set on the device.
    void DecideDrawing();

    // The loopback mix of the run, for --audio-out; without it one frame's mix, its storage reused.
    std::vector<SInt16> m_Mix;
    std::vector<SInt16> m_FrameMix;
    HeadlessGLContext m_Context;
    // A loop pass drew a frame that no later pass has presented yet.
    bool m_FramePending = false;
    bool m_PresentingLast = false;
    // The frame of the run being played, and the last one whose pass runs (its frame is written).
    long m_Frame = 0;
    long m_LastPassFrame = -1;
};
