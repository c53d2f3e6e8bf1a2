// The raccoon catcher: a ball small enough that comes into its trigger is caught at the hold point while
// the mover swings for a quarter of a second, then thrown along the hold point's up axis, for points and
// one raccoon success of the run. Each catcher throws once.
using System.Collections;
using KreloEngine;

public class RaccoonTrigger : MonoBehaviour
{
    public Transform holdPoint;
    public Transform mover;
    public Transform moverStart;
    public Transform moverEnd;
    public Component cameraTarget;
    public int points = 50;
    // Balls of a local scale x below this are caught.
    public float maxBallScale = 0.51f;
    // A throw is under way: the ball coming in again meanwhile is not caught twice.
    public bool catching;

    const float kSwingRate = 4.0f;
    const float kThrowSpeed = 3.5f;
    const float kCameraHold = 0.5f;

    IEnumerator OnTriggerEnter(Collider other)
    {
        // 1. Only the ball, only small enough, only once.
        if (!GameObjects.IsBall(other) || catching)
            yield break;
        PlimboBall ball = PlimboBall.instance;
        if (!(ball.transform.localScale.x < maxBallScale))
            yield break;
        catching = true;
        // 2. The camera looks on from the catcher's point, when it has one.
        SmoothFollow follow = (SmoothFollow)Camera.main.GetComponent(typeof(SmoothFollow));
        if (follow && cameraTarget)
            follow.anchor = cameraTarget.transform;
        // 3. The points.
        PlayerData.AddScore(points);
        PlayerData.raccoonHits++;
        Debug.Log("raccoon throw, score " + PlayerData.score);
        // 4. Held at the hold point, back to normal size.
        Rigidbody body = ball.rigidbody;
        body.position = holdPoint.position;
        ball.transform.position = holdPoint.position;
        ball.StartCoroutine_Auto(ball.Coroutine7());
        Hold(body);
        // 5.
        yield return null;
        GameObjects.PlaySound(this);
        // 6. The swing.
        for (float t = 0.0f; t < 1.0f; t += Time.deltaTime * kSwingRate)
        {
            mover.position = Vector3.Lerp(moverStart.position, moverEnd.position, t);
            ball.transform.position = holdPoint.position;
            ball.transform.rotation = holdPoint.rotation;
            Hold(body);
            yield return null;
        }
        // 7. The throw.
        ball.transform.position = holdPoint.position;
        Hold(body);
        body.AddForce(holdPoint.TransformDirection(Vector3.up) * kThrowSpeed, ForceMode.VelocityChange);
        // 8. The camera follows the ball again; the catcher is done.
        yield return new WaitForSeconds(kCameraHold);
        if (follow && cameraTarget)
            follow.anchor = null;
        Destroy(this);
    }

    static void Hold(Rigidbody body)
    {
        body.angularVelocity = Vector3.zero;
        body.velocity = Vector3.zero;
    }
}
