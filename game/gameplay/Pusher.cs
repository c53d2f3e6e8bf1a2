// Pushes the ball along a set direction every time it enters, showing the ball's trail. As a course
// object it is switched on and off by the camera's distance.
using KreloEngine;

public class Pusher : ObjectBase
{
    public float force = 15.0f;
    public Vector3 direction = new Vector3(1, 0, 0);

    void OnTriggerEnter(Collider other)
    {
        if (!GameObjects.IsBall(other))
            return;
        other.rigidbody.AddForce(transform.TransformDirection(direction) * force, ForceMode.VelocityChange);
        PlimboBall ball = (PlimboBall)other.gameObject.GetComponent(typeof(PlimboBall));
        if (ball)
            ball.ShowTrail();
        // A pusher without a sound of its own stays silent.
        GameObjects.PlaySound(this);
    }
}
