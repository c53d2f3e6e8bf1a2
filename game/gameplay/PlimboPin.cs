// One pin of a section: stands on the ground and sleeps until hit; after a hit it watches its tilt for a
// while and, leaning past 45 degrees about its local x or z axis, reports its number to its section's
// gate once. A pin whose parent has no gate never reacts.
using System.Collections;
using KreloEngine;

public class PlimboPin : MonoBehaviour
{
    public TriggerRelay gate;
    public int number;
    public float watchTime = 3.0f;
    public int section;
    public bool registered;
    public bool down;

    const float kFallAngle = 45.0f;

    void Start()
    {
        // 1. Stand on the ground.
        Vector3 p = transform.position;
        transform.position = new Vector3(p.x, RaycastUtil.CastDown(p), p.z);
        // 2. Sleep until touched.
        rigidbody.Sleep();
        // 3. The parent's gate.
        Transform parent = transform.parent;
        if (parent)
        {
            gate = (TriggerRelay)parent.GetComponent(typeof(TriggerRelay));
            if (gate)
            {
                section = gate.section;
                registered = true;
            }
        }
    }

    void OnCollisionEnter() // without a parameter: the engine builds no collision record for the call
    {
        if (down || !registered)
            return;
        GameObjects.PlaySound(this);
        StartCoroutine_Auto(Coroutine1());
    }

    // Leaning past the fall angle about local x or z; the turn about the upright axis does not count.
    public static bool IsFallen(Vector3 localEuler)
    {
        return Mathf.Abs(Wrap180(localEuler.x)) > kFallAngle || Mathf.Abs(Wrap180(localEuler.z)) > kFallAngle;
    }

    // The fall watch after a hit.
    public IEnumerator Coroutine1()
    {
        float elapsed = 0.0f;
        while (!(elapsed > watchTime) && !down)
        {
            if (!down && IsFallen(transform.localEulerAngles))
            {
                if (gate)
                    gate.PinKnocked(number);
                down = true;
            }
            elapsed += Time.deltaTime;
            yield return null;
        }
        yield return null;
    }

    public static float Wrap360(float a)
    {
        if (a < -360.0f)
            a += 360.0f;
        if (a > 360.0f)
            a -= 360.0f;
        return a;
    }

    public static float Wrap180(float a)
    {
        a = Wrap360(a);
        if (a < -180.0f)
            a += 360.0f;
        if (a > 180.0f)
            a -= 360.0f;
        return a;
    }
}
