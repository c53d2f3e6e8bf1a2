// A group of pieces held still until the ball (or an object with the scatter tag) arrives, then thrown
// about with part of the arriving object's velocity, for points, once.
using KreloEngine;

public class RandomPusher : ObjectBase
{
    public int points = 50;

    // Replaces the distance loop of a course object: the pieces wait where they stand.
    void Start() { SetKinematic(true); }

    void OnTriggerEnter(Collider other)
    {
        // Collected first, whoever arrives: removal takes effect at the end of the frame, and a second
        // arrival before then would scatter and pay again.
        if (collected)
            return;
        if (!GameObjects.IsBall(other) && !other.gameObject.CompareTag(GameTexts.TagScatter))
            return;
        collected = true;
        SetKinematic(false);
        // An arrival without a body of its own scatters the pieces upwards only.
        Rigidbody arriving = other.rigidbody;
        Vector3 v = arriving ? arriving.velocity : Vector3.zero;
        foreach (Component c in GetComponentsInChildren(typeof(Rigidbody)))
        {
            float r = Random.Range(0.5f, 1.0f);
            ((Rigidbody)c).AddForce(v * 0.5f + Vector3.up * r, ForceMode.VelocityChange);
        }
        PlayerData.AddScore(points);
        Debug.Log("crates scattered, points " + points);
        GameObjects.PlaySound(this);
        Destroy(this);
    }
}
