// Wrong calls into the engine, one a probe, each on a line of its own: the engine logs an error or a
// warning for each, which the tests find at the probe's line.
using KreloEngine;

public static class ScriptCallProbes
{
    static float nan = float.NaN;

    public static void Push(Rigidbody body) { body.AddForce(new Vector3(nan, 0, 0), ForceMode.Force); }

    public static void Speed(Rigidbody body) { body.velocity = new Vector3(0, nan, 0); }

    public static void Move(Transform transform) { transform.position = new Vector3(0, 0, nan); }

    public static void Point(LineRenderer line) { line.SetPosition(5, Vector3.zero); }

    public static void Layer(GameObject gameObject) { gameObject.layer = 40; }

    public static void Fade(Animation animation) { animation.CrossFade("nope"); }

    public static void Scale() { Time.timeScale = 500; }

    public static void Count(LineRenderer line) { line.SetVertexCount(40000); }

    // The call is made by the probe's helper, a frame above: the innermost script frame is the helper's
    public static void Nested(GameObject gameObject) { Helper(gameObject); }

    static void Helper(GameObject gameObject)
    {
        gameObject.layer = -1;
    }
}
