// The menu music: its object survives level loads, and a newer one replaces the one that plays. It plays
// only while both the sound and the music switch are on, and falls silent as soon as either is off.
using KreloEngine;

public class PersistentMusic : MonoBehaviour
{
    public static PersistentMusic instance;

    void Awake()
    {
        if (instance)
        {
            Destroy(instance.gameObject);
            instance = null;
        }
        DontDestroyOnLoad(gameObject);
    }

    void Start()
    {
        if (!instance)
            instance = this;
    }

    // Brings the music in line with the switches: starts (or resumes) it while both are on, pauses it
    // while either is off.
    public static void PlayIfAllowed()
    {
        if (!instance)
            return;
        AudioSource source = GameObjects.AudioOf(instance);
        GameManager settings = GameManager.GetInstance();
        bool allowed = settings.GetSoundOn() && settings.GetMusicOn();
        if (allowed && !source.isPlaying)
            source.Play();
        else if (!allowed && source.isPlaying)
            source.Pause();
    }
}
