// Physics from scripts: rays with layer masks, overlaps, pushes, and a behaviour that keeps what its
// collision and trigger messages told it.
using KreloEngine;

public static class PhysicsProbes
{
    public static string Raycast(Vector3 origin, Vector3 direction, float distance, int mask)
    {
        RaycastHit hit;
        if (!Physics.Raycast(origin, direction, out hit, distance, mask))
            return "miss " + (hit.collider == null ? "null" : hit.collider.name) + " " + Physics.Raycast(origin, direction, distance, mask);
        return hit.collider.name + " " + hit.distance + " " + hit.point.y + " " + hit.normal.y;
    }

    public static string Overlap(Vector3 centre, float radius)
    {
        string names = "";
        foreach (Collider c in Physics.OverlapSphere(centre, radius))
            names += c.name + ";";
        return names;
    }

    public static Vector3 Push(Rigidbody body, Vector3 velocityChange)
    {
        body.AddForce(velocityChange, ForceMode.VelocityChange);
        return body.velocity;
    }

    public static string Kinematic(Rigidbody body)
    {
        body.isKinematic = true;
        body.AddForce(new Vector3(0, 50, 0), ForceMode.VelocityChange);
        return body.velocity.y.ToString();
    }

    public static float Gravity() { return Physics.gravity.y; }
}

public class CollisionRecorder : MonoBehaviour
{
    public string log = "";

    void OnCollisionEnter(Collision collision)
    {
        ContactPoint[] points = collision.contacts;
        log += "enter " + collision.gameObject.name + " body " + (collision.rigidbody == null ? "none" : collision.rigidbody.name) +
               " points " + points.Length + " normal " + Mathf.Round(points[0].normal.y) + " this " + points[0].thisCollider.name +
               " up " + (collision.relativeVelocity.y > 0.5f) + ";";
    }

    void OnTriggerEnter(Collider other) { log += "trigger " + other.name + ";"; }
}
