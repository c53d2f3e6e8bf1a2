#pragma once

// Sine signals for the audio tests and benchmarks, and their engine: the loopback device and the classes.

#include "Runtime/Utilities/Types.h"

#include <vector>

// 16-bit little-endian mono sine samples.
std::vector<UInt8> SineBytes(double frequency, int rate, double seconds, double amplitude = 0.5);
// An Ogg Vorbis file of a mono sine, encoded with libvorbisenc.
std::vector<UInt8> EncodeVorbisSine(double frequency, int rate, double seconds);

// Registers the engine's classes and opens the loopback device, once for the program.
void StartLoopbackAudioEngine();
