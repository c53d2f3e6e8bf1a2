// The game's one ground query: the world height of the ground (every collider on layer 10) straight
// below a point, found by a ray that starts a little above it. No ground below gives 0.
using KreloEngine;

public class RaycastUtil
{
    public const int kGroundLayerMask = 1 << 10;
    const float kLift = 0.1f;

    public static float CastDown(Vector3 p)
    {
        Vector3 origin = new Vector3(p.x, p.y + kLift, p.z);
        RaycastHit hit;
        if (!Physics.Raycast(origin, -Vector3.up, out hit, float.PositiveInfinity, kGroundLayerMask))
            return 0.0f;
        float drop = hit.distance - kLift;
        return p.y - drop;
    }
}
