// The course's bounds: a ball below the lowest ground, farther across from the track than its reach, or
// at a place that is no number has left the course, whatever threw it there; its shot ends as in a kill
// zone. The bounds stay on for the whole course (they belong to no section).
using KreloEngine;

public class CourseBounds : MonoBehaviour
{
    // World y below which the ball has left: under every kill zone.
    public float bottom = -100.0f;
    // Points along the track's centre line, and the distance across from the nearest within which the
    // ball is on the course.
    public Vector3[] path;
    public float reach = 20.0f;
    // The path point the ball was last found near: it moves along the path, so the scan starts there.
    int near;

    void FixedUpdate()
    {
        PlimboBall ball = PlimboBall.instance;
        if (!ball || ball.hidden)
            return;
        Vector3 p = ball.transform.position;
        if (Inside(p))
            return;
        ball.StartCoroutine_Auto(KillZone.Sink(name, this, null, p));
    }

    // Whether p lies on the course: above the bottom and within reach of the path (a course without a
    // path has only its bottom). A coordinate that is no number lies outside.
    public bool Inside(Vector3 p)
    {
        if (!(p.y >= bottom) || float.IsInfinity(p.y) || float.IsNaN(p.x) || float.IsNaN(p.z))
            return false;
        if (path == null || path.Length == 0)
            return true;
        float r2 = reach * reach;
        for (int k = 0; k < path.Length; k++)
        {
            int i = (near + k) % path.Length;
            float dx = p.x - path[i].x, dz = p.z - path[i].z;
            if (dx * dx + dz * dz <= r2)
            {
                near = i;
                return true;
            }
        }
        return false;
    }
}
