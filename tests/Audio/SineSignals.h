#pragma once

// Sine signals for the audio tests and benchmarks, measurements of mixed samples, and their engine: the
// loopback device and the classes.

#include "Runtime/Utilities/Types.h"

#include <cstddef>
#include <vector>

// 16-bit little-endian mono sine samples.
std::vector<UInt8> SineBytes(double frequency, int rate, double seconds, double amplitude = 0.5);
// An Ogg Vorbis file of a mono sine, encoded with libvorbisenc.
std::vector<UInt8> EncodeVorbisSine(double frequency, int rate, double seconds);

// Left channel of interleaved stereo.
std::vector<SInt16> LeftChannel(std::vector<SInt16> const& stereo);
double Rms(std::vector<SInt16> const& mono, size_t begin = 0, size_t end = size_t(-1));
// Frequency from rising zero crossings.
double ZeroCrossingFrequency(std::vector<SInt16> const& mono, int rate);

// Registers the engine's classes and opens the loopback device, once for the program.
void StartLoopbackAudioEngine();
// Mixes the seconds of sound (16-bit stereo at 44100 Hz) on the loopback device, running the audio
// manager's update and the music queue's pump each 1/60 s (and waiting as long in real time if asked).
std::vector<SInt16> RenderLoopbackMix(double seconds, bool realTime = false);
