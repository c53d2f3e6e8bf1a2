// Keeps an object at an offset from a target, at a height over the ground under the ball (measured by
// the ball in its physics step), whatever the target is.
using KreloEngine;

public class BallFollower : MonoBehaviour
{
    public Transform target;
    public Vector3 offset;
    public bool snapToGround = true;
    public bool limitHeight;
    public float maxHeight = 20.0f;

    void Update()
    {
        float ground = snapToGround || limitHeight ? PlimboBall.instance.groundHeight : 0.0f;
        GroundFollow.ApplyOver(ground, transform, target, offset, offset.y, snapToGround, limitHeight, maxHeight);
    }
}
