#pragma once

// The seam between the platform shell and the engine: the C entry points the shell calls, the
// start-up stages in their order (a failed stage prints its text and ends the process with status
// 1), and the player's shutdown with its quit notification.

#include "Runtime/Misc/Player/PlayerLoop.h"
#include "Runtime/Misc/SubsystemHooks.h"
#include "Runtime/Utilities/Types.h"

// The frame statistics handed to the shell with every presented frame: the player loop's sums, then
// the device's draw statistics.
struct KreloFrameStats
{
    FrameStats frame;
    UInt64 drawTicks;
    UInt32 drawCalls;
    UInt32 triangles;
    UInt32 vertices;
};

// What the engine calls of the shell; the shell installs it before KreloInitApplication.
struct ShellCallbacks
{
    // Creates the window, context and drawing surface; its size in pixels. False on failure.
    bool (*openSurface)(int* outWidth, int* outHeight) = nullptr;
    // Shows the finished frame.
    void (*presentContext)(KreloFrameStats const* stats) = nullptr;
    // Ends the process after a failed start-up stage (exit by default; tests install their own).
    void (*exitProcess)(int status) = nullptr;
};
void SetShellCallbacks(ShellCallbacks const& callbacks);
ShellCallbacks const& GetShellCallbacks();

// The player's part of a program's StartEngine (EngineStart.h), which the program gives with what it
// adds (the libraries above the player, a test's fakes), the class initialisers left to the graphics stage.
// The classes of every engine library the player drives; the script host's classes register with the
// script runtime (InstallScriptRuntime).
void RegisterEngineClasses();
// The answers the libraries the player drives give each other and the frame loop: renderers, animation,
// skinned meshes, particles, audio, and physics for effects.
void InstallPlayerAnswers();

// Entry points of the shell (main thread).
void KreloInitApplication(char const* bundlePath);
void KreloInputProcess();
void KreloPlayerLoop();
void KreloPause(bool pause);
void KreloCleanup();
void KreloSendTouchesBegin(KreloTouch const* changed, int changedCount, KreloTouch const* all, int allCount);
void KreloSendTouchesMoved(KreloTouch const* changed, int changedCount, KreloTouch const* all, int allCount);
void KreloSendTouchesEnded(KreloTouch const* changed, int changedCount, KreloTouch const* all, int allCount);
void KreloSendTouchesCancelled(KreloTouch const* changed, int changedCount, KreloTouch const* all, int allCount);
void KreloDidAccelerate(float x, float y, float z, double timestamp);

// Start-up stages.
bool PlayerInitEngineNoGraphics(char const* dataFolder, char const* contentsFolder);
bool PlayerInitEngineGraphics(bool unused);
void InputInit();

// Engine-side glue of the device: opens the shell's surface, gives the render manager its window and
// makes the device (null when the surface could not be made); hands a presented frame's statistics to
// the shell.
class GfxDevice;
GfxDevice* CreateGLESGfxDevice();
void PresentContextGLES();
// The graphics device's answers: the glue above as its presenter and creator, and its state forgotten
// after a level load. A program whose loop drives GfxPlayerDevice installs them at its start; a test with
// a device of its own leaves them out.
void InstallGfxDeviceAnswers();
// The loop's device entries over the graphics device (made on its first initialisation).
PlayerDevice GfxPlayerDevice();

// Shutdown: false when a script cancelled a quit that was not forced.
bool PlayerCleanup(bool cleanupEverything, bool forceQuit);
bool NotifyPlayerQuit();
