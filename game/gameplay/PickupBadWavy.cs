// A handicap: the ball is rocked from side to side about the camera's line of sight for a while.
using System.Collections;
using KreloEngine;

public class PickupBadWavy : ObjectBase
{
    public GameObject ballObject;
    public Object pickupEffect;
    public int torque = 1000;
    public int duration = 5;
    public float interval = 0.25f;

    void OnTriggerEnter(Collider other)
    {
        if (!Collect(other))
            return;
        ballObject = other.gameObject;
        PlimboBall ball = PlimboBall.instance;
        ball.StartCoroutine_Auto(ball.Coroutine8(duration));
        RunHandicap(pickupEffect, Rocking());
    }

    IEnumerator Rocking()
    {
        float sign = 1.0f;
        float t0 = Time.time;
        while (Time.time - t0 < duration)
        {
            Vector3 dir = (ballObject.transform.position - Camera.main.transform.position).normalized;
            Vector3 kick = dir * (torque * sign);
            sign = -sign;
            ballObject.rigidbody.AddTorque(kick, ForceMode.VelocityChange);
            yield return new WaitForSeconds(interval);
        }
        Destroy(gameObject);
    }
}
