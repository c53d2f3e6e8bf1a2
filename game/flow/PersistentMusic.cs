// The menu music: its object survives level loads, and a newer one replaces the one that plays.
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

    public static void PlayIfAllowed()
    {
        if (!instance)
            return;
        AudioSource source = GameObjects.AudioOf(instance);
        if (!source.isPlaying && GameObjects.SoundOn())
            source.Play();
    }
}
