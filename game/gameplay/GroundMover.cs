// Follows a target at an offset; by default it rides at the offset's height above the ground under the
// target, whatever the target's own height.
using KreloEngine;

public class GroundMover : MonoBehaviour
{
    public Transform target;
    public Vector3 offset;
    public bool snapToGround = true;
    public bool limitHeight;
    public float maxHeight = 20.0f;

    void Update() { GroundFollow.Apply(transform, target, offset, offset.y, snapToGround, limitHeight, maxHeight); }
}
