// A ball thrown about: the wobble handicap's kicks bounded by the ball's maximum angular velocity, tilt
// readings far beyond a device's (the input script's) steering no harder than the most a device reads,
// and the course's bounds, which end the shot of a ball below them, beyond them or at no number.
using System.Collections;
using KreloEngine;

public class StrayBallChecks : MonoBehaviour
{
    const int kGroundLayer = 10;
    GameCheck check = new GameCheck("strayball");
    PlimboBall m_Ball;

    void Start()
    {
        PlayerPrefs.DeleteAll();
        Inside();
        PlayFixture.Block(new Vector3(0, -0.5f, 0), new Vector3(400, 1, 400), kGroundLayer);
        // No run state: it would take the shot's end as soon as it is raised.
        PlayFixture.MainCamera(new Vector3(0, 2, -6), Quaternion.identity).gameObject.AddComponent(typeof(SmoothFollow).Name);
        m_Ball = PlayFixture.Ball(new Vector3(0, 0.5f, 0));
        GameObject effect = new GameObject("Ball Effect");
        effect.transform.parent = m_Ball.transform;
        effect.AddComponent("EllipsoidParticleEmitter");
        m_Ball.effectEmitter1 = (ParticleEmitter)effect.GetComponent(typeof(ParticleEmitter));
        StartCoroutine_Auto(Run());
    }

    // A course along z from 0 to 10, 5 across either way, its bottom at -10.
    static CourseBounds Bounds(string name)
    {
        CourseBounds bounds = (CourseBounds)new GameObject(name).AddComponent(typeof(CourseBounds).Name);
        bounds.bottom = -10.0f;
        bounds.reach = 5.0f;
        bounds.path = new Vector3[] { new Vector3(0, 0, 0), new Vector3(0, 0, 5), new Vector3(0, 0, 10) };
        return bounds;
    }

    void Inside()
    {
        CourseBounds bounds = Bounds("Bounds Table");
        float nan = float.NaN, inf = float.PositiveInfinity;
        // point, inside
        object[,] cases = {
            { new Vector3(0, 0.5f, 0), true },   { new Vector3(4.9f, 3, 5), true },   { new Vector3(0, -9.9f, 10), true },
            { new Vector3(5.1f, 0, 5), false },  { new Vector3(0, 0, -5.1f), false }, { new Vector3(0, 0, 15.1f), false },
            { new Vector3(0, -10.1f, 5), false }, { new Vector3(nan, 0, 5), false },  { new Vector3(0, nan, 5), false },
            { new Vector3(0, 0, nan), false },   { new Vector3(0, inf, 5), false },   { new Vector3(-inf, 0, 5), false },
        };
        for (int c = 0; c < cases.GetLength(0); c++)
            check.Equal("inside " + cases[c, 0], (bool)cases[c, 1], bounds.Inside((Vector3)cases[c, 0]));
        bounds.path = null;
        check.Equal("no path: only the bottom", true, bounds.Inside(new Vector3(1000, 0, 1000)));
        DestroyImmediate(bounds.gameObject);
    }

    // The ball's fastest speed, highest point and largest turn in one physics step over the next steps.
    float m_Fastest, m_Highest, m_MostTurn;

    IEnumerator Watch(int steps)
    {
        m_Fastest = m_MostTurn = 0.0f;
        m_Highest = float.NegativeInfinity;
        for (int i = 0; i < steps; i++)
        {
            Quaternion before = m_Ball.transform.rotation;
            yield return new WaitForFixedUpdate();
            m_Fastest = Mathf.Max(m_Fastest, m_Ball.rigidbody.velocity.magnitude);
            m_Highest = Mathf.Max(m_Highest, m_Ball.transform.position.y);
            m_MostTurn = Mathf.Max(m_MostTurn, Quaternion.Angle(before, m_Ball.transform.rotation));
        }
    }

    IEnumerator Run()
    {
        // The wobble handicap rocks the ball floating still: each kick turns it in its physics step by no
        // more than the ball's bound of 10 radians a second allows (0.2 radians, 11.5 degrees; a kick of
        // 1000 would turn it a quarter turn, as far as the physics turns a body in a step).
        m_Ball.controlsOn = false;
        m_Ball.rigidbody.useGravity = false;
        m_Ball.rigidbody.position = new Vector3(0, 3, 0);
        yield return null;
        GameObject handicap = GameObject.CreatePrimitive(PlayFixture.kCube);
        handicap.name = "Wobble";
        handicap.transform.position = new Vector3(0, -20, 0);
        PickupBadWavy wobble = (PickupBadWavy)handicap.AddComponent(typeof(PickupBadWavy).Name);
        yield return null;
        wobble.SendMessage("OnTriggerEnter", m_Ball.collider);
        yield return StartCoroutine_Auto(Watch(60));
        check.True("the wobble: each kick within the ball's bound", m_MostTurn < 15.0f, "turned " + m_MostTurn + " degrees in a step");
        check.True("the wobble: the floating ball stays", m_Fastest < 0.1f, "fastest " + m_Fastest);

        // On the ground, steered again: the input script holds the device flat, then tilts it.
        m_Ball.rigidbody.useGravity = true;
        m_Ball.rigidbody.position = new Vector3(0, 0.5f, 0);
        m_Ball.controlsOn = true;

        // Frame 160: a reading of 1e10 g to the right; frame 220: 3.4e38 to the left. The ball rolls on no
        // faster than the most a device reads makes it, and on the ground.
        while (Time.frameCount < 165)
            yield return null;
        yield return StartCoroutine_Auto(Watch(50));
        check.True("1e10 g: no faster than its spin allows", m_Fastest < 10.0f, "fastest " + m_Fastest);
        check.True("1e10 g: on the ground", m_Highest < 1.0f, "highest " + m_Highest);
        while (Time.frameCount < 225)
            yield return null;
        Vector3 before = m_Ball.transform.position;
        yield return StartCoroutine_Auto(Watch(40));
        check.True("3.4e38 g: no faster than its spin allows", m_Fastest < 10.0f, "fastest " + m_Fastest);
        check.True("3.4e38 g: still rolling", (m_Ball.transform.position - before).magnitude > 0.5f,
                   "from " + before + " to " + m_Ball.transform.position);

        // The course's bounds around the ball: thrown below them, beyond their reach, or to no number, the
        // ball is hidden at once and its shot ends 1.5 s later, as in a kill zone.
        m_Ball.controlsOn = false;
        Vector3 home = m_Ball.transform.position;
        CourseBounds bounds = Bounds("Course Bounds");
        bounds.transform.position = home;
        for (int p = 0; p < bounds.path.Length; p++)
            bounds.path[p] += new Vector3(home.x, 0, home.z);
        Vector3[] throws = { new Vector3(home.x, -12, home.z), new Vector3(home.x + 30, 0.5f, home.z), new Vector3(home.x, 0.5f, home.z - 8) };
        for (int t = 0; t < throws.Length; t++)
        {
            PlayerData.shotOver = false;
            m_Ball.rigidbody.position = throws[t];
            m_Ball.rigidbody.velocity = Vector3.zero;
            yield return new WaitForFixedUpdate();
            yield return new WaitForFixedUpdate();
            check.Equal("thrown to " + throws[t] + ": hidden", true, m_Ball.hidden);
            yield return StartCoroutine_Auto(PlayFixture.Wait(1.3f));
            check.Equal("thrown to " + throws[t] + ": the shot still on", false, PlayerData.shotOver);
            yield return StartCoroutine_Auto(PlayFixture.Wait(0.3f));
            check.Equal("thrown to " + throws[t] + ": the shot over", true, PlayerData.shotOver);
            // The next shot brings the ball back.
            m_Ball.SetHidden(false, Vector3.zero);
            m_Ball.transform.position = home;
            m_Ball.rigidbody.velocity = Vector3.zero;
            yield return new WaitForFixedUpdate();
            yield return new WaitForFixedUpdate();
            check.Equal("back on the course: not hidden", false, m_Ball.hidden);
        }
        check.Done();
    }
}
