// The main camera's follower: trails its target at a distance behind and a height above with damped
// motion and looks at it. Other scripts hold it, anchor it to a point or give it another look target.
using KreloEngine;

public class SmoothFollow : MonoBehaviour
{
    public Transform target;
    public Transform anchor;
    public Transform lookTarget;
    public float distance = 4.0f;
    public float height = 1.0f;
    public float smoothTime = 0.2f;
    public float maxSpeed = 10.0f;
    public Vector3 offset;
    public bool hold;
    public Vector3 velocity;
    public float wantedHeight = 100000.0f;

    public static SmoothFollow instance;

    void Start()
    {
        if (!instance)
            instance = this;
    }

    void LateUpdate()
    {
        if (target)
            Follow();
    }

    public void Follow()
    {
        Vector3 p = target.position + offset;
        wantedHeight = p.y + height;
        if (anchor != null)
            wantedHeight = anchor.position.y;
        if (!hold)
            MoveTowards(new Vector3(p.x, wantedHeight, p.z));
        Aim(p);
    }

    public void MoveTowards(Vector3 t)
    {
        Vector3 c = transform.position;
        Vector3 d = c - t;
        d.y = 0.0f;
        Vector3 goal = t + d.normalized * distance;
        if (anchor != null)
            goal = anchor.position;
        float x = Mathf.SmoothDamp(c.x, goal.x, ref velocity.x, smoothTime, maxSpeed);
        float z = Mathf.SmoothDamp(c.z, goal.z, ref velocity.z, smoothTime, maxSpeed);
        float y = Mathf.SmoothDamp(c.y, t.y, ref velocity.y, smoothTime, maxSpeed);
        transform.position = new Vector3(x, y, z);
    }

    public void Aim(Vector3 p)
    {
        Vector3 c = transform.position;
        Vector3 d = p - c;
        if (lookTarget)
            transform.rotation = Quaternion.Slerp(transform.rotation, Quaternion.LookRotation(lookTarget.position - c), Time.deltaTime);
        else
            transform.rotation = Quaternion.LookRotation(new Vector3(d.x, 0.0f, d.z)) *
                                 Quaternion.LookRotation(Vector3.forward * distance + Vector3.down * height);
    }

    public void ResetState() { velocity = Vector3.zero; }
    public void SetTarget(Transform t) { target = t; }
    public Vector3 GetOffset() { return offset; }
}
