// A sound of the course on its own game object: plays its audio source while the sound switch is on,
// and pauses it. The ball keeps one of these as its current loop.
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
}
