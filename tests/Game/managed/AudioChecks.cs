// The game's sounds: a course sound plays only with the sound switch on and is not restarted while it
// plays; the kept music is replaced by a newer music object, which registers a step later.
using System.Collections;
using KreloEngine;

public class AudioChecks : MonoBehaviour
{
    public AudioClip clip;
    GameCheck check = new GameCheck("audio");

    AudioSource Source(string name, System.Type behaviour)
    {
        GameObject holder = new GameObject(name);
        AudioSource source = (AudioSource)holder.AddComponent("AudioSource");
        source.clip = clip;
        source.loop = true;
        holder.AddComponent(behaviour.Name);
        return source;
    }

    void Start()
    {
        PlayerPrefs.DeleteAll();
        StartCoroutine_Auto(Run());
    }

    IEnumerator Run()
    {
        AudioSource course = Source("Course Sound", typeof(GameAudio));
        GameAudio sound = (GameAudio)course.GetComponent(typeof(GameAudio));
        GameManager.GetInstance().SetSoundOn(false);
        sound.Play();
        check.Equal("sound off: silent", false, course.isPlaying);
        GameManager.GetInstance().SetSoundOn(true);
        sound.Play();
        check.Equal("sound on: plays", true, course.isPlaying);
        yield return null;
        yield return null;
        float played = course.time;
        sound.Play();
        check.True("playing: not restarted", course.time >= played, "time " + played + " then " + course.time);
        GameManager.GetInstance().SetSoundOn(false);
        check.Equal("switching off leaves it playing", true, course.isPlaying);
        sound.Pause();
        check.Equal("paused", false, course.isPlaying);
        sound.Pause();
        check.Equal("a silent source stays silent", false, course.isPlaying);
        GameManager.GetInstance().SetSoundOn(true);

        // The first music registers at its start; a newer one destroys it when it wakes.
        AudioSource first = Source("Music 1", typeof(PersistentMusic));
        yield return null;
        check.Equal("first music registered", first.GetComponent(typeof(PersistentMusic)), PersistentMusic.instance);
        PersistentMusic.PlayIfAllowed();
        check.Equal("music plays when allowed", true, first.isPlaying);
        AudioSource second = Source("Music 2", typeof(PersistentMusic));
        check.Equal("between wake and start: none", false, (bool)PersistentMusic.instance);
        yield return null;
        yield return null;
        check.Equal("the old music is gone", false, (bool)first);
        check.Equal("the newer music registered", second.GetComponent(typeof(PersistentMusic)), PersistentMusic.instance);
        check.Done();
    }
}
