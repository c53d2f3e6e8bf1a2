#pragma once

// The component that plays clips at its game object's position: one main voice with the source's
// volume, pitch, rolloff and loop settings, and any number of one-shot voices. While enabled on an active
// game object it is in the audio manager's set, which feeds it positions and velocities every frame or
// fixed step; finished one-shots are released there.

#include "Runtime/Audio/PlayingSource.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Vector3.h"

#include <memory>
#include <vector>

class AudioClip;

class AudioSource : public Behaviour
{
public:
    REGISTER_DERIVED_CLASS(AudioSource, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    struct OneShotSound
    {
        float volumeScale = 1.0f;
        PlayingSource voice;
        PPtr<AudioClip> clip;
    };

    explicit AudioSource(ObjectCreationMode mode);
    virtual ~AudioSource() override;

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void CheckConsistency() override;
    virtual void Activate() override;
    virtual void Deactivate(Krelo::DeactivateOperation operation) override;
    virtual void Update() override;
    virtual void FixedUpdate() override;
    virtual void AddToManager() override;
    virtual void RemoveFromManager() override;

    void Play();
    void Pause();
    void Stop();
    bool IsPlaying() const;
    void PlayOneShot(AudioClip& clip, float volumeScale);
    void StopOneShots();

    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    float GetMinVolume() const { return m_MinVolume; }
    void SetMinVolume(float volume);
    float GetMaxVolume() const { return m_MaxVolume; }
    void SetMaxVolume(float volume);
    float GetRolloffFactor() const { return m_RolloffFactor; }
    void SetRolloffFactor(float factor);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop);
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool play);
    bool GetIgnoreListenerVolume() const { return m_IgnoreListenerVolume; }
    void SetIgnoreListenerVolume(bool ignore);
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }
    AudioClip* GetAudioClip() const;
    void SetAudioClip(AudioClip* clip);
    // Playback position in seconds; 0 for a clip without a frequency.
    float GetSecPosition() const;
    void SetSecPosition(float seconds);
    // Reapplies the gains after a change of the global volume.
    void UpdateListenerVolume();

    PlayingSource const& GetMainVoice() const { return m_Source; }
    size_t GetOneShotCount() const { return m_OneShots.size(); }
    PlayingSource const& GetOneShotVoice(size_t index) const { return m_OneShots[index]->voice; }

private:
    // g(x): x, scaled by the global volume unless this source ignores it.
    float Gain(float value) const;
    bool Setup(AudioClip* clip, PlayingSource& voice, float volume, bool loop);
    void SetupState(PlayingSource& voice, float volume, bool loop);
    void UpdatePosition(unsigned source);
    void DoUpdate();
    static void PlayOnAwakeDelayed(Object* object, void* userData);

    PlayingSource m_Source;
    PPtr<AudioClip> m_audioClip;
    Vector3f m_LastPosition;
    float m_Pitch;
    float m_Volume;
    float m_MinVolume;
    float m_MaxVolume;
    float m_RolloffFactor;
    bool m_Loop;
    bool m_IgnoreListenerVolume;
    bool m_PlayOnAwake;
    SInt32 m_VelocityUpdateMode;
    std::vector<std::unique_ptr<OneShotSound>> m_OneShots;
};

// Turns an engine vector into OpenAL coordinates (z negated).
inline Vector3f ToOpenAL(Vector3f const& v)
{
    return Vector3f(v.x, v.y, -v.z);
}
