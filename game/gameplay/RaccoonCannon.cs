// The raccoon on a launcher set: when the ball comes into the launcher its raccoon leaves for the ball
// and the launcher waits for it; when the launcher's shot is fired the raccoon shows up on the ball.
using System.Collections;
using KreloEngine;

public class RaccoonCannon : MonoBehaviour
{
    public RaccoonFly raccoon;
    public Transform aimPose;
    public bool launched;
    // A launch has begun: later entries of the ball change nothing.
    public bool launching;

    // Called by the launcher when its shot has been fired.
    public void Activate()
    {
        if (!raccoon)
            return;
        if (raccoon.cannonRenderer)
            raccoon.cannonRenderer.enabled = true;
        raccoon.Arm();
    }

    IEnumerator OnTriggerEnter(Collider other)
    {
        if (!GameObjects.IsBall(other) || launching)
            yield break;
        launching = true;
        // A raccoon that is gone cannot launch: the launcher need not wait for it.
        if (!raccoon)
        {
            launched = true;
            yield break;
        }
        raccoon.Launch();
        yield return null;
        while (raccoon && !raccoon.IsLaunchDone())
            yield return null;
        launched = true;
        if (!raccoon)
            yield break;
        if (raccoon.cannonRenderer)
            raccoon.cannonRenderer.enabled = false;
        raccoon.target = PlimboBall.instance.transform;
        Debug.Log("raccoon launched");
    }
}
