// A sound of the course on its own game object: plays its audio source while the sound switch is on,
// and pauses it. The ball keeps one of these as its current loop. StopEffects silences every sound
// effect that still sounds when the sound switch goes off.
using KreloEngine;

public class GameAudio : MonoBehaviour
{
    public void Play()
    {
        AudioSource source = GameObjects.AudioOf(this);
        if (GameObjects.SoundOn() && !source.isPlaying)
            source.Play();
    }

    public void Pause()
    {
        AudioSource source = GameObjects.AudioOf(this);
        if (source.isPlaying)
            source.Pause();
    }

    // Stops every sound of the scenes but the music: the menu's (which follows both switches) and the
    // course's (which follows the music switch).
    public static void StopEffects()
    {
        GameObject courseMusic = GameMenu.instance ? GameMenu.instance.music : null;
        foreach (Object found in Object.FindObjectsOfType(typeof(AudioSource)))
        {
            AudioSource source = (AudioSource)found;
            if (source.isPlaying && source.gameObject != courseMusic && !source.GetComponent(typeof(PersistentMusic).Name))
                source.Stop();
        }
    }
}
