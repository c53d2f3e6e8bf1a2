// A kill zone: the ball falling in ends the shot; the zone ignores the ball for a while after a kill.
using System.Collections;
using KreloEngine;

public class WaterLavaDeath : MonoBehaviour
{
    public GameObject splashPrefab;
    public float rearmDelay = 3.0f;
    public bool armed = true;

    IEnumerator OnTriggerEnter(Collider other)
    {
        if (!armed || !GameObjects.IsBall(other))
            yield break;
        StartCoroutine_Auto(KillZone.Rearm(rearmDelay, delegate(bool on) { armed = on; }));
        yield return StartCoroutine_Auto(KillZone.Sink(this, splashPrefab, other));
    }
}
