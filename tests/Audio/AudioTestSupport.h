#pragma once

// The audio tests' fixture: the loopback device opened once for the binary, an audio and a time manager
// per test, sine clips, sources on game objects, and measurements of what the loopback device mixed.

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Vector3.h"
#include "tests/Audio/SineSignals.h"

#include <gtest/gtest.h>

#include <vector>



class AudioTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    AudioClip* MakeClip(int format, int frequency, std::vector<UInt8> const& bytes, float length = 0.0f);
    AudioSource* MakeSource(AudioClip* clip, Vector3f const& position = Vector3f(0.0f, 0.0f, 0.0f));
    // Mixes the seconds of sound (16-bit stereo at 44100 Hz), running the manager's update each 1/60 s.
    std::vector<SInt16> Render(double seconds, bool realTime = false);

    AudioManager* m_Manager = nullptr;
    std::vector<Object*> m_Objects;
};
