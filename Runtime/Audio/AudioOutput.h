#pragma once

// Where the mix goes: the default OpenAL device (the windowed player), or OpenAL Soft's loopback device
// (headless runs and tests), which mixes only when asked, so a run renders the same samples every time.
// The kind is chosen before the player's start-up begins opening the device (or, without a player, before
// the audio manager's class initialisation opens it); the default is none.

#include "Runtime/Utilities/Types.h"

#include <string>
#include <vector>

enum class AudioOutputKind
{
    // No output: a program that registers the audio classes without choosing (a tool, a test of
    // another library) opens no device and stays silent.
    kNone,
    kDefaultDevice,
    kLoopback
};

// The loopback mix: 16-bit interleaved stereo at 44100 Hz.
int const kAudioOutputRate = 44100;
int const kAudioOutputChannels = 2;

// Called before any other thread starts: the loopback kind limits the library's backends through its
// environment variable (ALSOFT_DRIVERS=null, unless it is set already), which then stays as it is.
void SetAudioOutputKind(AudioOutputKind kind);
AudioOutputKind GetAudioOutputKind();

// Opens the device of the chosen kind; null when there is none (or no loopback extension).
struct ALCdevice_struct;
struct ALCcontext_struct;
ALCdevice_struct* OpenAudioOutputDevice();
// Starts opening the device of the chosen kind and creating its context on a thread of its own, so that
// the library's start (its settings, its voices: some 8 MiB cleared) overlaps the caller's other start-up
// work. Nothing when the kind is none or a device is open already.
void StartOpeningAudioOutput();
// The device and the context started ahead (waiting for them), else both opened now; the context is
// null when it could not be created, both when the device could not be opened.
void OpenAudioOutput(ALCdevice_struct** device, ALCcontext_struct** context);
// The context attributes for the device just opened (the loopback format), or null.
int const* GetAudioOutputContextAttributes();
// Forgets the device (after it was closed).
void CloseAudioOutputDevice();

// Mixes the next frames of the loopback device into the samples (appended); false, and nothing
// appended, without a loopback device.
bool RenderAudioOutput(int frames, std::vector<SInt16>& samples);
bool HasAudioOutputLoopback();

// Whether a WAV file may be written at path: a regular file (or a link to one) or a new name in a folder
// that takes it; a device, a pipe or a folder is not replaced. False with a reason.
bool CanWriteWavFileAt(std::string const& path, std::string* error);
// Writes 16-bit interleaved samples as a PCM WAV file whole (WholeFileWrite.h; a link at path is replaced,
// not followed), where CanWriteWavFileAt allows; false with a reason on failure.
bool WriteWavFile(std::string const& path, std::vector<SInt16> const& samples, int channels, int rate,
                  std::string* error);
