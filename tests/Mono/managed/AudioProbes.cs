// Audio from scripts: a source played, changed and stopped, its settings, the listener's global volume,
// pause and velocity mode, clips, and the calls that must refuse a missing object.
using KreloEngine;

public static class AudioProbes
{
    public static string Play(AudioSource source, float volume, float pitch)
    {
        source.volume = volume;
        source.pitch = pitch;
        source.loop = true;
        source.Play();
        return source.isPlaying + " " + source.volume + " " + source.pitch + " " + source.loop;
    }

    public static string ClearClip(AudioSource source)
    {
        source.clip = null;
        return source.isPlaying + " " + (source.clip == null);
    }

    public static string Clip(AudioSource source)
    {
        AudioClip clip = source.clip;
        return clip == null ? "null" : clip.name + " " + clip.length + " " + clip.isReadyToPlay;
    }

    public static string VelocityModes(AudioSource source, AudioListener listener, int mode)
    {
        source.velocityUpdateMode = mode;
        listener.velocityUpdateMode = mode;
        return source.velocityUpdateMode + " " + listener.velocityUpdateMode;
    }

    public static string Settings(AudioSource source)
    {
        source.minVolume = 0.125f;
        source.maxVolume = 0.75f;
        source.rolloffFactor = 2.5f;
        source.ignoreListenerVolume = true;
        source.playOnAwake = false;
        return source.minVolume + " " + source.maxVolume + " " + source.rolloffFactor + " " + source.ignoreListenerVolume +
               " " + source.playOnAwake;
    }

    public static float GlobalVolume(float volume)
    {
        AudioListener.volume = volume;
        return AudioListener.volume;
    }

    public static bool Pause(bool pause)
    {
        AudioListener.pause = pause;
        return AudioListener.pause;
    }

    public static float Seek(AudioSource source, float time)
    {
        source.time = time;
        return source.time;
    }

    public static string PauseAndStop(AudioSource source)
    {
        source.Pause();
        string paused = source.isPlaying.ToString();
        source.Stop();
        return paused + " " + source.isPlaying;
    }

    public static void OneShot(AudioSource source, AudioClip clip) { source.PlayOneShot(clip, 0.5f); }

    public static void PlayOn(AudioSource source) { source.Play(); }

    public static float LengthOf(AudioClip clip) { return clip.length; }
}
