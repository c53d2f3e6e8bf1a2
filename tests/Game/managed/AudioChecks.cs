// The game's sounds: a course sound plays only with the sound switch on, is not restarted while it plays
// and stops when the switch goes off; the kept music plays only while both switches are on, pauses as
// either goes off and resumes with both on again; it is replaced by a newer music object, which
// registers a step later.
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

    static void Store(GameManager settings, int which, bool on)
    {
        if (which == 0)
            settings.SetSoundOn(on);
        else
            settings.SetMusicOn(on);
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
        sound.Pause();
        check.Equal("paused", false, course.isPlaying);
        sound.Pause();
        check.Equal("a silent source stays silent", false, course.isPlaying);
        sound.Play();
        GameManager.GetInstance().SetSoundOn(false);
        check.Equal("switching off stops it", false, course.isPlaying);
        GameManager.GetInstance().SetSoundOn(true);
        check.Equal("switching on again starts no effect", false, course.isPlaying);

        // The first music registers at its start; a newer one destroys it when it wakes.
        AudioSource first = Source("Music 1", typeof(PersistentMusic));
        yield return null;
        check.Equal("first music registered", first.GetComponent(typeof(PersistentMusic)), PersistentMusic.instance);
        PersistentMusic.PlayIfAllowed();
        check.Equal("music plays when allowed", true, first.isPlaying);
        // Each switch off, then on again, as a screen stores it; then either stored off before a press.
        GameManager settings = GameManager.GetInstance();
        string[] names = { "sound", "music" };
        for (int which = 0; which < 2; which++)
        {
            Store(settings, which, false);
            check.Equal(names[which] + " off: the music is silent at once", false, first.isPlaying);
            PersistentMusic.PlayIfAllowed();
            check.Equal(names[which] + " off: a press does not start it", false, first.isPlaying);
            Store(settings, 1 - which, false);
            Store(settings, which, true);
            check.Equal(names[which] + " on, " + names[1 - which] + " off: still silent", false, first.isPlaying);
            Store(settings, 1 - which, true);
            check.Equal("both on again: it resumes", true, first.isPlaying);
        }
        PlayerPrefs.SetInt(PrefsKeys.musicOn, 0);
        first.Stop();
        PersistentMusic.PlayIfAllowed();
        check.Equal("music stored off, sound on: a press does not start it", false, first.isPlaying);
        PlayerPrefs.DeleteAll();
        PersistentMusic.PlayIfAllowed();
        check.Equal("switches gone (both read on): a press starts it", true, first.isPlaying);
        AudioSource second = Source("Music 2", typeof(PersistentMusic));
        check.Equal("between wake and start: none", false, (bool)PersistentMusic.instance);
        yield return null;
        yield return null;
        check.Equal("the old music is gone", false, (bool)first);
        check.Equal("the newer music registered", second.GetComponent(typeof(PersistentMusic)), PersistentMusic.instance);
        check.Done();
    }
}
