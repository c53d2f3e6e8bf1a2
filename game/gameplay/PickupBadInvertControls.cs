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
        PlimboBall taker = (PlimboBall)other.gameObject.GetComponent(typeof(PlimboBall));
        if (TakeHandicap(other, pickupEffect, Reversal()))
        {
            ball = taker;
            ball.StartCoroutine_Auto(ball.Coroutine9(duration));
        }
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
        Destroy(gameObject);
    }
}
