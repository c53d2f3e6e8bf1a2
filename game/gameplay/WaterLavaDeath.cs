// A kill zone: the ball falling in ends the shot; the zone ignores the ball for a while after a kill.
using KreloEngine;

public class WaterLavaDeath : MonoBehaviour
{
    public GameObject splashPrefab;
    public float rearmDelay = 3.0f;
    public bool armed = true;

    void OnTriggerEnter(Collider other)
    {
        if (armed && GameObjects.IsBall(other))
            KillZone.Kill(this, splashPrefab, other, rearmDelay, delegate(bool on) { armed = on; });
    }
}
