// A handicap: the ball's steering is reversed for a while; overlapping ones keep it reversed until the
// last has run out.
using System.Collections;
using KreloEngine;

public class PickupBadInvertControls : ObjectBase
{
    public PlimboBall ball;
    public Object pickupEffect;
    public float duration = 5.0f;

    public static int activeCount;

    void OnTriggerEnter(Collider other)
    {
        if (!Collect(other))
            return;
        ball = (PlimboBall)other.gameObject.GetComponent(typeof(PlimboBall));
        ball.StartCoroutine_Auto(ball.Coroutine9(duration));
        RunHandicap(pickupEffect, Reversal());
    }

    IEnumerator Reversal()
    {
        PlimboBall.instance.steerSign = -1;
        activeCount++;
        yield return new WaitForSeconds(duration);
        activeCount--;
        if (activeCount <= 0)
        {
            PlimboBall.instance.steerSign = 1;
            activeCount = 0;
        }
        if (this)
            Destroy(gameObject);
    }
}
