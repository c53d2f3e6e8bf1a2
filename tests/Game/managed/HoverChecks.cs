// The hover power-up with a pad like the courses': a plate narrower than the ball rises under it and
// carries it a little above the ground while the ball rolls on, and goes with its holder after the
// power-up's duration, when the ball rolls on the ground again.
using System.Collections;
using KreloEngine;

public class HoverChecks : MonoBehaviour
{
    const int kGroundLayer = 10;
    const float kHover = 0.3f;
    GameCheck check = new GameCheck("hover");
    PlimboBall m_Ball;

    void Start()
    {
        PlayerPrefs.DeleteAll();
        PlayFixture.Block(new Vector3(0, -0.5f, 0), new Vector3(200, 1, 200), kGroundLayer);
        PlayFixture.MainCamera(new Vector3(0, 2, -6), Quaternion.identity);
        PlayFixture.RunState();
        m_Ball = PlayFixture.Ball(new Vector3(0, 0.5f, 0));
        // The templates, kept inactive as a course keeps them: a 0.7 m pad rising to its height, its holder.
        GameObject pad = GameObject.CreatePrimitive(PlayFixture.kCube);
        pad.name = "Hover Plane";
        pad.transform.localScale = new Vector3(0.7f, 0.1f, 0.7f);
        HoverPlane plane = (HoverPlane)pad.AddComponent(typeof(HoverPlane).Name);
        plane.offset = new Vector3(0, kHover - 0.05f, 0);
        plane.riseIn = true;
        pad.active = false;
        GameObject holder = new GameObject("Hover");
        ((BallHoverParticle)holder.AddComponent(typeof(BallHoverParticle).Name)).planePrefab = pad;
        holder.active = false;
        m_Ball.hoverPrefab = holder;
        StartCoroutine_Auto(Run());
    }

    IEnumerator Run()
    {
        // The ball rolls away from the camera (the device held flat); the power-up is released.
        for (int i = 0; i < 30; i++)
            yield return null;
        PlayerData.SetPickupMode(3, new float[] { 2.0f, 0 });
        m_Ball.UsePowerUp();
        check.Equal("released", 0, PlayerData.pickupMode);
        yield return StartCoroutine_Auto(PlayFixture.Wait(1.5f));
        HoverPlane plane = (HoverPlane)FindObjectOfType(typeof(HoverPlane));
        check.True("the pad is out", plane != null && plane.gameObject.active, "none");
        check.Near("the ball carried above the ground", 0.5f + kHover, m_Ball.heightAboveGround, 0.05f);
        if (plane != null)
            check.Near("the pad under the ball", new Vector3(m_Ball.transform.position.x, 0, m_Ball.transform.position.z),
                       new Vector3(plane.transform.position.x, 0, plane.transform.position.z), 0.3f);
        float z = m_Ball.transform.position.z;
        yield return StartCoroutine_Auto(PlayFixture.Wait(0.3f));
        check.True("the ball rolls on", m_Ball.transform.position.z - z > 0.2f, "from " + z + " to " + m_Ball.transform.position.z);
        // Two seconds after the release the pad has gone, and the ball is on the ground again.
        yield return StartCoroutine_Auto(PlayFixture.Wait(1.0f));
        check.True("the pad gone", FindObjectOfType(typeof(HoverPlane)) == null, "still there");
        check.Near("the ball on the ground again", 0.5f, m_Ball.heightAboveGround, 0.05f);
        check.Done();
    }
}
