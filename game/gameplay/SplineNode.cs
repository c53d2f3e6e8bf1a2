// One timed key of a path: world position and rotation, the time a pass reaches it, and the ease pair
// (k1, k2) of the segment that starts at it.
using KreloEngine;

public class SplineNode
{
    public Vector3 position;
    public Quaternion rotation;
    public float time;
    public Vector2 easeInOut;

    public SplineNode(Vector3 position, Quaternion rotation, float time, Vector2 easeInOut)
    {
        this.position = position;
        this.rotation = rotation;
        this.time = time;
        this.easeInOut = easeInOut;
    }

    public SplineNode(SplineNode other) : this(other.position, other.rotation, other.time, other.easeInOut) { }
}
