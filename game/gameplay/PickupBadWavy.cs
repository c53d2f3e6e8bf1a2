// A handicap: the ball is rocked from side to side about the camera's line of sight for a while, each
// kick no more than the ball's maximum angular velocity.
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

    // The ball's maximum angular velocity, as its script sets it.
    float MostSpin()
    {
        PlimboBall ball = (PlimboBall)ballObject.GetComponent(typeof(PlimboBall));
        return ball ? ball.maxAngularSpeed : torque;
    }

    IEnumerator Rocking()
    {
        float sign = 1.0f;
        float t0 = Time.time;
        while (Time.time - t0 < duration)
        {
            Vector3 dir = (ballObject.transform.position - Camera.main.transform.position).normalized;
            // The ball's maximum angular velocity bounds each kick: a spin far beyond it, met by the physics
            // step before the ball's own bound applies, would throw the ball off its contacts.
            float size = Mathf.Min(torque, MostSpin());
            Vector3 kick = dir * (size * sign);
            sign = -sign;
            ballObject.rigidbody.AddTorque(kick, ForceMode.VelocityChange);
            yield return new WaitForSeconds(interval);
        }
        if (this)
            Destroy(gameObject);
    }
}
