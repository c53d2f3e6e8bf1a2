// The kill zones on a floating ball: the splash, the held camera, the hidden ball and the shot's end 1.5 s
// later; the zone ignoring the ball 2 s after a kill and taking it 4 s after; the river's scrolling water;
// a zone in a scene without a camera follower, a river without a mesh, and a zone switched off in the
// middle of a kill still ending the shot.
using System.Collections;
using KreloEngine;

public class KillZoneChecks : MonoBehaviour
{
    GameCheck check = new GameCheck("killzones");
    PlimboBall m_Ball;

    void Start()
    {
        PlayerPrefs.DeleteAll();
        PlayFixture.MainCamera(new Vector3(0, 2, -10), Quaternion.identity);
        m_Ball = PlayFixture.Ball(new Vector3(0, 20, 0));
        m_Ball.controlsOn = false;
        m_Ball.rigidbody.useGravity = false;
        StartCoroutine_Auto(Run());
    }

    // The ball enters the zone; the shot is still on 1.4 s later and over 1.6 s later.
    IEnumerator Kill(string name, MonoBehaviour zone)
    {
        PlayerData.shotOver = false;
        zone.SendMessage("OnTriggerEnter", m_Ball.collider);
        check.Equal(name + ": the ball hidden", true, m_Ball.hidden);
        yield return StartCoroutine_Auto(PlayFixture.Wait(1.4f));
        check.Equal(name + ": the shot still on", false, PlayerData.shotOver);
        yield return StartCoroutine_Auto(PlayFixture.Wait(0.2f));
        check.Equal(name + ": the shot over", true, PlayerData.shotOver);
        m_Ball.SetHidden(false, Vector3.zero);
    }

    IEnumerator Run()
    {
        yield return null;
        // A scene without a camera follower.
        WaterLavaDeath lava = (WaterLavaDeath)new GameObject("Lava").AddComponent(typeof(WaterLavaDeath).Name);
        yield return StartCoroutine_Auto(Kill("no follower", lava));

        // With a follower and a splash: the camera holds, the splash appears where the ball fell in.
        SmoothFollow follow = (SmoothFollow)Camera.main.gameObject.AddComponent(typeof(SmoothFollow).Name);
        yield return null;
        GameObject river = GameObject.CreatePrimitive(PlayFixture.kCube);
        river.name = "River";
        River water = (River)river.AddComponent(typeof(River).Name);
        GameObject splash = new GameObject("Splash Template");
        water.splashPrefab = splash;
        yield return null;
        Vector2[] baseUV = (Vector2[])water.baseUV.Clone();
        m_Ball.rigidbody.position = new Vector3(2, 20, 0);
        yield return null;
        StartCoroutine_Auto(Kill("river", water));
        yield return null;
        check.Equal("river: the camera holds", true, follow.hold);
        GameObject clone = GameObject.Find("Splash Template(Clone)");
        check.True("river: the splash", clone && (clone.transform.position - new Vector3(2, 20, 0)).magnitude < 1e-3f,
                   clone ? "at " + clone.transform.position : "none");
        // The water: v scrolls by half a texture height a second, u stands, within one texture width.
        Vector2[] uv = water.mesh.uv;
        float dv = Mathf.Repeat(Time.time * 0.5f, 1.0f);
        bool scrolled = uv.Length == baseUV.Length && uv.Length > 0;
        for (int i = 0; i < uv.Length && scrolled; i++)
            scrolled = Mathf.Abs(uv[i].x - baseUV[i].x) < 1e-5f && Mathf.Abs(uv[i].y - (baseUV[i].y - dv)) < 1e-4f;
        check.True("river: the water scrolls", scrolled && dv > 0, "at " + Time.time + ": " + uv[0] + " from " + baseUV[0]);
        yield return StartCoroutine_Auto(PlayFixture.Wait(1.6f));

        // Re-armed 3 s after the kill: an entry at 2 s is ignored, one at 4 s ends the shot again.
        PlayerData.shotOver = false;
        yield return StartCoroutine_Auto(PlayFixture.Wait(0.4f));
        water.SendMessage("OnTriggerEnter", m_Ball.collider);
        yield return StartCoroutine_Auto(PlayFixture.Wait(1.6f));
        check.Equal("river: ignored 2 s after", false, PlayerData.shotOver);
        yield return StartCoroutine_Auto(PlayFixture.Wait(0.4f));
        yield return StartCoroutine_Auto(Kill("river 4 s after", water));

        // A river without a mesh of its own.
        River bare = (River)new GameObject("Bare River").AddComponent(typeof(River).Name);
        yield return null;
        yield return StartCoroutine_Auto(Kill("river without a mesh", bare));

        // A zone switched off 0.5 s into a kill, as a section's distance activator does: the shot still ends,
        // and the zone, switched on again after its re-arm delay, takes the ball again.
        GameObject section = new GameObject("Section");
        WaterLavaDeath pool = (WaterLavaDeath)new GameObject("Pool").AddComponent(typeof(WaterLavaDeath).Name);
        pool.transform.parent = section.transform;
        yield return null;
        PlayerData.shotOver = false;
        pool.SendMessage("OnTriggerEnter", m_Ball.collider);
        yield return StartCoroutine_Auto(PlayFixture.Wait(0.5f));
        section.SetActiveRecursively(false);
        yield return StartCoroutine_Auto(PlayFixture.Wait(1.1f));
        check.Equal("switched off mid-kill: the shot over", true, PlayerData.shotOver);
        m_Ball.SetHidden(false, Vector3.zero);
        yield return StartCoroutine_Auto(PlayFixture.Wait(1.6f));
        section.SetActiveRecursively(true);
        yield return StartCoroutine_Auto(Kill("switched on again", pool));
        check.Done();
    }
}
