// The launcher: angle limits across 0/360, a launcher without a trajectory preview, the drag of the
// input script turning the barrel and the base, the fire button's touch firing the ball along the barrel,
// the preview's path under gravity, and a fired ball passing another launcher until its next shot.
using System.Collections;
using KreloEngine;

public class LauncherChecks : MonoBehaviour
{
    const int kGroundLayer = 10;
    GameCheck check = new GameCheck("launcher");
    Cannon m_Launcher;
    PlimboBall m_Ball;

    void Start()
    {
        PlayerPrefs.DeleteAll();
        Clamps();
        Path();
        PlayFixture.Block(new Vector3(0, -0.5f, 0), new Vector3(100, 1, 100), kGroundLayer);
        PlayFixture.MainCamera(new Vector3(0, 3, -8), Quaternion.identity).gameObject.AddComponent(typeof(SmoothFollow).Name);
        PlayFixture.RunState();
        m_Ball = PlayFixture.Ball(new Vector3(0, 0.5f, -3));
        m_Launcher = PlayFixture.Launcher();
        StartCoroutine_Auto(Run());
    }

    void Clamps()
    {
        // angle, low, high, clamped
        float[,] cases = { { 10, -45, 45, 10 }, { 50, -45, 45, 45 }, { 300, -45, 45, 315 }, { 330, -45, 45, 330 },
                           { 200, 170, 230, 200 }, { 240, 170, 230, 230 }, { 160, 170, 230, 170 }, { 359, 350, 10, 359 } };
        for (int c = 0; c < cases.GetLength(0); c++)
        {
            float got = AngleHelper.Normalize(Cannon.ClampAngle(cases[c, 0], cases[c, 1], cases[c, 2]));
            check.Near("clamp " + cases[c, 0] + " to " + cases[c, 1] + ".." + cases[c, 2], AngleHelper.Normalize(cases[c, 3]), got, 1e-3f);
        }
    }

    // Speed 15 along +z, step 1: each step covers one unit of path.
    void Path()
    {
        TrajectoryLine line = (TrajectoryLine)new GameObject("Preview").AddComponent(typeof(TrajectoryLine).Name);
        line.points = new Vector3[line.pointCount];
        line.detectHits = false;
        Vector3 marker;
        bool hit = line.StepPath(Vector3.zero, new Vector3(0, 0, 15), new Vector3(0, -9.81f, 0), out marker);
        check.Equal("no ground searched", false, hit);
        check.Near("first step", new Vector3(0, -9.81f / 225, 1), line.points[1], 1e-5f);
        for (int i = 1; i < line.pointCount; i++)
            check.Near("step " + i + " length", 1.0f, (line.points[i] - line.points[i - 1]).magnitude, 0.05f);
        check.True("marker parked past point 15", marker.z > line.points[15].z, "at " + marker);
        DestroyImmediate(line.gameObject);
    }

    IEnumerator Run()
    {
        yield return null;
        // Caught: held at the barrel, kinematic, controls off, the camera anchored.
        m_Launcher.SendMessage("OnTriggerEnter", m_Ball.collider);
        check.Equal("caught", true, m_Launcher.loading);
        check.Equal("controls off in the launcher", false, m_Ball.controlsOn);
        check.Equal("in the launcher", true, m_Ball.inLauncher);
        check.Equal("camera anchored", m_Launcher.cameraPoint, SmoothFollow.instance.anchor);
        check.Equal("no preview, no look target", null, (object)SmoothFollow.instance.lookTarget);
        while (!m_Launcher.aiming && Time.frameCount < 60)
            yield return null;
        check.Equal("aiming before the drag", true, m_Launcher.aiming);
        check.True("barrel in its start pose", Quaternion.Angle(m_Launcher.barrel.rotation, m_Launcher.restPose.rotation) <= 1.0f, "");
        check.Near("ball at the barrel", m_Launcher.barrel.position, m_Ball.transform.position, 1e-3f);

        // The input script drags from frame 60 to frame 90: right and down, so the base turns right and
        // the barrel pitches down, both within their limits.
        while (Time.frameCount < 100)
            yield return null;
        float yaw = PlimboPin.Wrap180(m_Launcher.turnBase.eulerAngles.y);
        float pitch = PlimboPin.Wrap180(m_Launcher.barrel.eulerAngles.x - m_Launcher.restPose.eulerAngles.x);
        check.True("the base turned right", yaw > 5 && yaw <= 30.01f, "yaw " + yaw);
        check.True("the barrel pitched", Mathf.Abs(pitch) > 5 && Mathf.Abs(pitch) <= 45.01f, "pitch " + pitch);

        // The fire touch at frame 120: the ball leaves along the barrel at the launch speed.
        while (!m_Launcher.fired && Time.frameCount < 140)
        {
            if (iPhoneInput.touchCount > 0 && Time.frameCount > 119)
                Debug.Log("fire touch at " + iPhoneInput.GetTouch(0).position + " of " + Screen.width + "x" + Screen.height);
            yield return null;
        }
        check.Equal("fired by the touch", true, m_Launcher.fired);
        Vector3 launch = m_Launcher.LaunchVelocity();
        check.Near("launch speed", 15.0f, launch.magnitude, 1e-4f);
        check.Near("ball leaves along the barrel", launch, m_Ball.rigidbody.velocity, 0.3f);
        check.Equal("out of the launcher", false, m_Ball.inLauncher);
        check.Equal("camera free again", null, (object)SmoothFollow.instance.anchor);
        check.Equal("controls still off", false, m_Ball.controlsOn);
        yield return new WaitForSeconds(0.75f);
        check.Equal("controls back after the delay", true, m_Ball.controlsOn);
        yield return new WaitForSeconds(2.5f);
        check.Equal("the launcher removed itself", false, (bool)m_Launcher);

        // The next launcher lets the fired ball pass; after the next shot's preparation it catches it.
        Cannon next = PlayFixture.Launcher();
        yield return null;
        next.SendMessage("OnTriggerEnter", m_Ball.collider);
        check.Equal("the next launcher lets the fired ball pass", false, next.loading);
        check.Equal("the passing ball stays free", false, m_Ball.rigidbody.isKinematic);
        check.Equal("the passing ball is not in a launcher", false, m_Ball.inLauncher);
        PlayerData.nextBallPoint = new GameObject("Next Ball Point").transform;
        PlayerData.nextCameraPoint = new GameObject("Next Camera Point").transform;
        yield return StartCoroutine_Auto(PlayerData.instance.Coroutine1());
        next.SendMessage("OnTriggerEnter", m_Ball.collider);
        check.Equal("the next shot's launcher catches it", true, next.loading);
        check.Done();
    }
}
