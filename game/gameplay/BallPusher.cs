// Pushes the ball once as it enters, backwards along the object's own z axis, then removes itself.
using KreloEngine;

public class BallPusher : MonoBehaviour
{
    public float push = 3.0f;

    // Removal takes effect at the end of the frame: a second entry before then must not push again.
    bool m_Pushed;

    void OnTriggerEnter(Collider other)
    {
        if (m_Pushed || !GameObjects.IsBall(other))
            return;
        m_Pushed = true;
        PlimboBall.instance.rigidbody.AddForce(transform.TransformDirection(new Vector3(0, 0, -1)) * push, ForceMode.VelocityChange);
        Destroy(this);
    }
}
