// Small lookups and timed clones that many of the game's scripts share: a component's renderer and audio
// source, the sound switch, the ball test of the triggers, and a template cloned for a few seconds.
using System.Collections;
using KreloEngine;

public static class GameObjects
{
    // Seconds that a cloned sound or effect object lives.
    public const float kCloneLife = 3.0f;

    public static Renderer RendererOf(Component c) { return (Renderer)c.GetComponent(typeof(Renderer)); }
    public static AudioSource AudioOf(Component c) { return (AudioSource)c.GetComponent(typeof(AudioSource)); }
    public static bool SoundOn() { return GameManager.GetInstance().GetSoundOn(); }

    // The collider belongs to the current ball.
    public static bool IsBall(Collider other)
    {
        PlimboBall ball = PlimboBall.instance;
        return ball && other && other.gameObject == ball.gameObject;
    }

    // The collision is with the current ball.
    public static bool IsBall(Collision collision)
    {
        PlimboBall ball = PlimboBall.instance;
        return ball && collision != null && collision.gameObject == ball.gameObject;
    }

    // Plays the object's audio source when it has one and the sound switch is on.
    public static void PlaySound(Component c)
    {
        AudioSource source = AudioOf(c);
        if (source && SoundOn())
            source.Play();
    }

    public static void SetRendererEnabled(Component c, bool on)
    {
        Renderer r = RendererOf(c);
        if (r)
            r.enabled = on;
    }

    // Clones template at a position with no rotation, optionally plays the clone's audio source, and
    // destroys the clone after kCloneLife seconds.
    public static IEnumerator CloneForAWhile(GameObject template, Vector3 position, bool play)
    {
        GameObject clone = (GameObject)Object.Instantiate(template, position, Quaternion.identity);
        if (play)
            AudioOf(clone.transform).Play();
        yield return new WaitForSeconds(kCloneLife);
        Object.Destroy(clone);
    }
}
