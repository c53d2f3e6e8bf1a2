// A prop that the ball knocks away: every hit pays its points; at the next frame the prop takes off with
// a multiple of the ball's velocity and a lift, under physics alone from then on.
using KreloEngine;

public class Bumper : MonoBehaviour
{
    public float lift = 4.0f;
    public float speedFactor = 2.0f;
    public bool hit;
    public int points = 50;

    void OnCollisionEnter(Collision collision)
    {
        if (!GameObjects.IsBall(collision))
            return;
        hit = true;
        PlayerData.AddScore(points);
        Debug.Log("bumper hit, points " + points);
        GameObjects.PlaySound(this);
    }

    void Update()
    {
        if (!hit)
            return;
        // A prop without a body of its own, or a ball gone since, takes no push.
        Rigidbody body = rigidbody;
        PlimboBall ball = PlimboBall.instance;
        if (body && ball)
            body.AddForce(ball.rigidbody.velocity * speedFactor + Vector3.up * lift, ForceMode.VelocityChange);
        Destroy(this);
    }
}
