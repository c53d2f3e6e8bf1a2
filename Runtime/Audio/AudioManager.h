#pragma once

// The global audio manager (manager slot 3): owns the OpenAL device and context for the run, holds the
// stored volume, speed of sound and Doppler factor, keeps the enabled sources and listeners, forwards
// the loop's frame and fixed-step updates to them, folds the global volume into every voice's gain,
// pauses and resumes all sound with the player, and pools released OpenAL source names.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/LinkedList.h"

#include <set>
#include <vector>

class AudioSource;
class AudioListener;
namespace Krelo
{
class GameObject;
}

class AudioManager : public GlobalGameManager
{
public:
    REGISTER_DERIVED_CLASS(AudioManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()

    explicit AudioManager(ObjectCreationMode mode);
    virtual ~AudioManager() override;

    // Opens the device (default or loopback, see AudioOutput.h) once per process; closes it.
    static void InitializeClass();
    static void CleanupClass();
    // Ends the music, stops the streaming thread and closes the device and its context; the player's
    // quit calls it without the class cleanup, and a second call does nothing.
    static void CloseDevice();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;

    float GetVolume() const { return m_CurrentVolume; }
    // The volume in force: every source's gains follow; the stored volume is kept.
    void SetVolume(float volume);
    void UpdateSourceVolumes();
    bool GetPause() const { return m_IsPaused; }
    void SetPause(bool pause);
    float GetSpeedOfSound() const { return m_SpeedOfSound; }
    float GetDopplerFactor() const { return m_DopplerFactor; }

    // The enabled sources, in instance-ID order: a source joins and leaves as it is enabled and disabled,
    // and leaves when it is destroyed while still enabled (so the list never holds a freed source).
    void AddAudioSource(AudioSource* source);
    void RemoveAudioSource(AudioSource* source);
    bool HasAudioSource(AudioSource const* source) const;
    void AddAudioListener(AudioListener* listener, ListNode_& node);
    void RemoveAudioListener(AudioListener* listener, ListNode_& node);
    size_t GetSourceCount() const { return m_Sources.size(); }

    void Update();
    void FixedUpdate();

    // 1 (fixed steps) when the game object or a transform ancestor has a rigidbody, else 2 (per frame).
    static int GetAutomaticUpdateMode(Krelo::GameObject* gameObject);
    // Resolves an automatic mode (0) once and stores it; true when the mode is the one asked about.
    static bool IsUpdateMode(SInt32& mode, Krelo::GameObject* gameObject, int asked);

    // The pool of released OpenAL source names: taken last released first.
    static unsigned TakeReusableSource();
    static void ReleaseSource(unsigned source);
    static std::vector<unsigned> const& GetReusableSources();
    // True when the last class initialisation opened audio.
    static bool HaveAudio();

private:
    AudioListener* FirstListener();

    float m_Volume;
    float m_CurrentVolume;
    float m_SpeedOfSound;
    float m_DopplerFactor;
    bool m_IsPaused;
    std::vector<AudioSource*> m_Sources;
    List m_Listeners;
    std::set<unsigned> m_PausedSourceIDs;
};

AudioManager* GetAudioManager();
