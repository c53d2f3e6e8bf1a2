// The ball: the steering torque from the tilt, rolling away from the camera and to the side under the
// input script's tilt, pausing before any loop was chosen, hiding, power-ups only while playing, the
// explosion's pins with and without a gate, and the size change.
using System.Collections;
using KreloEngine;

public class BallChecks : MonoBehaviour
{
    const int kGroundLayer = 10;
    GameCheck check = new GameCheck("ball");
    PlimboBall m_Ball;

    void Start()
    {
        PlayerPrefs.DeleteAll();
        Torques();
        PlayFixture.Block(new Vector3(0, -0.5f, 0), new Vector3(200, 1, 200), kGroundLayer);
        PlayFixture.MainCamera(new Vector3(0, 2, -6), Quaternion.identity);
        PlayFixture.RunState();
        m_Ball = PlayFixture.Ball(new Vector3(0, 0.5f, 0));

        // Pausing before any loop was chosen has nothing to pause.
        bool paused = true;
        try { m_Ball.PauseSound(true); }
        catch (System.NullReferenceException) { paused = false; }
        check.True("pausing before any loop", paused, "raised a null reference");
        check.Equal("no loop chosen yet", null, (object)m_Ball.currentLoop);
        StartCoroutine_Auto(Run());
    }

    // Camera at the origin looking along +z, its right axis +x, the ball 10 ahead.
    void Torques()
    {
        Vector3 ball = new Vector3(0, 0, 10), cam = Vector3.zero, right = new Vector3(2, 0, 0);
        // tilt x, scale, sign, torque
        object[,] cases = {
            { 0.0f, 1.0f, 1, new Vector3(1, 0, 0) },
            { 0.2f, 1.0f, 1, new Vector3(1, 0, -1) },
            { 0.2f, 1.0f, -1, new Vector3(1, 0, 1) },
            { -0.4f, 2.0f, 1, new Vector3(2, 0, 4) },
            { 0.2f, 0.0f, 1, Vector3.zero },
        };
        for (int c = 0; c < cases.GetLength(0); c++)
        {
            Vector3 got = PlimboBall.SteeringTorque((float)cases[c, 0], ball, cam, right, (float)cases[c, 1], (int)cases[c, 2]);
            check.Near("torque " + c, (Vector3)cases[c, 3], got, 1e-5f);
        }
    }

    IEnumerator Run()
    {
        // The input script holds the device flat for 60 frames, then tilts it.
        Vector3 start = m_Ball.transform.position;
        for (int i = 0; i < 50; i++)
            yield return null;
        Vector3 rolled = m_Ball.transform.position;
        check.True("flat: rolls away from the camera", rolled.z - start.z > 0.5f, "at " + rolled);
        check.True("flat: straight", Mathf.Abs(rolled.x - start.x) < 0.05f, "at " + rolled);
        check.Near("on the ground", 0.0f, m_Ball.groundHeight, 5e-3f);
        check.Near("its height over it", 0.5f, m_Ball.heightAboveGround, 0.02f);
        check.Equal("the rolling loop", m_Ball.rollSound, m_Ball.currentLoop);
        for (int i = 0; i < 60; i++)
            yield return null;
        Vector3 turned = m_Ball.transform.position;
        check.True("tilted: rolls to the side", turned.x - rolled.x > 0.3f, "from " + rolled + " to " + turned);

        // Hidden: held at its place, not steered.
        Vector3 hold = new Vector3(3, 2, 3);
        m_Ball.SetHidden(true, hold);
        yield return null;
        yield return null;
        check.Near("hidden ball held", hold, m_Ball.transform.position, 1e-4f);
        check.Equal("hidden ball not drawn", false, GameObjects.RendererOf(m_Ball).enabled);
        m_Ball.SetHidden(false, Vector3.zero);
        m_Ball.rigidbody.isKinematic = true;

        // Power-ups wait while paused or without controls; mode 0 only clears.
        PlayerData.pickupMode = 2;
        Time.timeScale = 0.0f;
        m_Ball.UsePowerUp();
        check.Equal("paused keeps the power-up", 2, PlayerData.pickupMode);
        Time.timeScale = 1.0f;
        m_Ball.controlsOn = false;
        m_Ball.UsePowerUp();
        check.Equal("no controls keeps the power-up", 2, PlayerData.pickupMode);
        m_Ball.controlsOn = true;
        PlayerData.pickupMode = 0;
        m_Ball.UsePowerUp();
        check.Equal("mode 0 uses nothing", 0, PlayerData.explosionsUsed);

        // The size power-up below 1 shrinks over a second, holds, and grows back over a second.
        PlayerData.SetPickupMode(2, new float[] { 0.5f, 1.5f, 0 });
        m_Ball.UsePowerUp();
        check.Equal("a used power-up counts", 1, PlayerData.explosionsUsed);
        check.Equal("a used power-up is cleared", 0, PlayerData.pickupMode);
        for (int i = 0; i < 75; i++)
            yield return null;
        check.Equal("shrunk", 0.5f, m_Ball.transform.localScale.x);
        for (int i = 0; i < 90; i++)
            yield return null;
        check.Equal("grown back", 1.0f, m_Ball.transform.localScale.x);

        // The explosion: a pin without a gate is pushed and marks nothing; a pin of a gate marks its
        // section.
        Vector3 at = m_Ball.transform.position;
        m_Ball.explosionPrefab = new GameObject("Explosion");
        PlimboPin loose = PlayFixture.Pin(0, at + new Vector3(2, 0.5f, 0));
        PlayFixture.Gate(6, 1, at + new Vector3(-2, 0.5f, 0));
        yield return null;
        yield return new WaitForFixedUpdate();
        try { m_Ball.Explode(at); }
        catch (System.NullReferenceException) { check.True("explosion", false, "raised a null reference"); }
        check.Equal("no mark for a pin without a gate", false, PlayerData.eventFlags[0]);
        check.Equal("a gate's pin marks its section", true, PlayerData.eventFlags[6]);
        for (int i = 0; i < 10; i++)
            yield return null;
        check.True("the explosion pushed the loose pin", (loose.transform.position - at).magnitude > 2.05f, "at " + loose.transform.position);
        check.Done();
    }
}
