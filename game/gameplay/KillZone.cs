// The shared course of a kill zone (water, lava, a river, the course's bounds): the splash where the ball
// fell in, the camera held, the ball hidden and silenced, the camera told, then the shot ended; and the
// zone's re-arm after a kill. Both run on the ball, which lives for the whole course: a zone inside a
// section that the distance activator switches off mid-kill would take its own coroutines with it.
using System;
using System.Collections;
using KreloEngine;

public static class KillZone
{
    // The zone is disarmed for delay seconds; armed(false) and armed(true) bracket the wait.
    public static IEnumerator Rearm(float delay, Action<bool> armed)
    {
        armed(false);
        yield return new WaitForSeconds(delay);
        armed(true);
    }

    // Starts the kill of the ball that entered zone, with its re-arm, on the ball.
    public static void Kill(MonoBehaviour zone, GameObject splashPrefab, Collider other, float rearmDelay, Action<bool> armed)
    {
        PlimboBall ball = PlimboBall.instance;
        ball.StartCoroutine_Auto(Rearm(rearmDelay, armed));
        ball.StartCoroutine_Auto(Sink(zone.name, zone, splashPrefab, other.transform.position));
    }

    // zone (its name logged) may be gone by the time the shot ends; its sound plays while it is there.
    public static IEnumerator Sink(string name, MonoBehaviour zone, GameObject splashPrefab, Vector3 at)
    {
        // 1. The splash, when the scene gives one, and the zone's sound.
        if (splashPrefab)
            CloneAt(splashPrefab, at);
        if (zone)
            GameObjects.PlaySound(zone);
        // 2. The camera keeps its place (a scene may have no follower); the ball is hidden and silent.
        if (SmoothFollow.instance)
            SmoothFollow.instance.hold = true;
        PlimboBall ball = PlimboBall.instance;
        ball.SetHidden(true, at);
        ball.SetSoundFlag(true);
        yield return new WaitForSeconds(0.5f);
        // 3. The camera is told, as by the shot's end trigger.
        Camera view = Camera.main;
        if (view)
            view.SendMessage(GameTexts.MessageShotEnded, null, SendMessageOptions.DontRequireReceiver);
        yield return new WaitForSeconds(1.0f);
        // 4. The shot is over: the run state prepares the next one.
        PlayerData.shotOver = true;
        Debug.Log("shot " + (PlayerData.shotNumber + 1) + " over in " + name + ", score " + PlayerData.score);
    }

    static void CloneAt(GameObject template, Vector3 at) { KreloEngine.Object.Instantiate(template, at, Quaternion.identity); }
}
