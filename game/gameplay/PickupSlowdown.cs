// A handicap: the ball's spin is capped at a quarter of its setting for a while.
using System.Collections;
using KreloEngine;

public class PickupSlowdown : ObjectBase
{
    public Object pickupEffect;
    public int duration = 5;

    void OnTriggerEnter(Collider other)
    {
        if (!Collect(other))
            return;
        PlimboBall ball = PlimboBall.instance;
        ball.StartCoroutine_Auto(ball.Coroutine8(duration));
        RunHandicap(pickupEffect, Slowdown());
    }

    IEnumerator Slowdown()
    {
        PlimboBall ball = PlimboBall.instance;
        ball.rigidbody.maxAngularVelocity = ball.maxAngularSpeed / 4;
        yield return new WaitForSeconds(duration);
        ball.rigidbody.maxAngularVelocity = ball.maxAngularSpeed;
        if (this)
            Destroy(gameObject);
    }
}
