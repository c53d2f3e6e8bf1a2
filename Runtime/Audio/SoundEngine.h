#pragma once

// The background-music player's entry points: one track of native compressed music at a time, played
// through our audio queue on its own OpenAL source, looping or stopping at the track end. Statuses are
// 0 for success, else the queue's error code (1: nothing to act on).

class AudioClip;

int SoundEngine_LoadBackgroundMusicTrack(AudioClip const* clip, unsigned char addToQueue);
int SoundEngine_StartBackgroundMusic();
int SoundEngine_StopBackgroundMusic(unsigned char stopAtEnd);
int SoundEngine_PauseBackgroundMusic();
bool SoundEngine_IsBackgroundMusicPlaying();
void SoundEngine_SetBackgroundMusicLooping(unsigned char loop);
AudioClip const* SoundEngine_GetBackgroundMusicClip();
void SoundEngine_SetMasterVolume(float gain);
void SoundEngine_Teardown();
// Runs the queue's pending buffer callbacks and feeds its source (the main thread, once per frame).
void SoundEngine_Pump();
// A destroyed clip leaves the player: when it is on the track list the player is torn down.
void SoundEngine_ForgetClip(AudioClip const* clip);
