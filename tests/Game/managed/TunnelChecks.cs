// The tree tunnel on a floating ball: the carrier's ride holds the ball without controls at the carrier,
// the camera watches the target until the ride ends, the ball is released then and the script goes;
// entering again during the ride changes nothing; without a camera target the camera is left alone; a
// tunnel without a carrier leaves the ball rolling.
using System.Collections;
using KreloEngine;

public class TunnelChecks : MonoBehaviour
{
    // Scene data: the carrier with its one-second ride, and what the camera watches.
    public Transform carrier;
    public Transform target;
    GameCheck check = new GameCheck("tunnel");
    PlimboBall m_Ball;
    SmoothFollow m_Follow;

    void Start()
    {
        PlayerPrefs.DeleteAll();
        Camera view = PlayFixture.MainCamera(new Vector3(0, 2, -10), Quaternion.identity);
        m_Ball = PlayFixture.Ball(new Vector3(0, 20, 0));
        m_Ball.rigidbody.useGravity = false;
        m_Follow = (SmoothFollow)view.gameObject.AddComponent(typeof(SmoothFollow).Name);
        m_Follow.target = m_Ball.transform;
        StartCoroutine_Auto(Run());
    }

    TreeTunnelEnter Tunnel(string name, Transform watched)
    {
        TreeTunnelEnter tunnel = (TreeTunnelEnter)new GameObject(name).AddComponent(typeof(TreeTunnelEnter).Name);
        tunnel.carrier = carrier;
        tunnel.cameraTarget = watched;
        return tunnel;
    }

    IEnumerator Run()
    {
        yield return null;
        TreeTunnelEnter tunnel = Tunnel("Tunnel", target);
        yield return null;
        tunnel.SendMessage("OnTriggerEnter", m_Ball.collider);
        yield return StartCoroutine_Auto(PlayFixture.Wait(0.5f));
        check.Equal("riding: the ball held", true, m_Ball.rigidbody.isKinematic);
        check.Equal("riding: no controls", false, m_Ball.controlsOn);
        check.Near("riding: the ball at the carrier", carrier.position, m_Ball.transform.position, 1e-3f);
        check.True("riding: the carrier moves", carrier.position.z > 1 && carrier.position.z < 5, "at " + carrier.position);
        check.Equal("riding: the camera watches the target", target, m_Follow.anchor);
        // Entering again during the ride neither restarts it nor holds the ball longer.
        tunnel.SendMessage("OnTriggerEnter", m_Ball.collider);
        yield return StartCoroutine_Auto(PlayFixture.Wait(0.7f));
        check.True("released: the script went", !tunnel, "still riding at " + Time.time);
        check.Equal("released: the ball free", false, m_Ball.rigidbody.isKinematic);
        check.Equal("released: controls back", true, m_Ball.controlsOn);
        check.Near("released: at the ride's end", new Vector3(0, 0.5f, 6), m_Ball.transform.position, 0.5f);
        check.Equal("released: the camera follows the ball again", null, (object)m_Follow.anchor);

        // Without a camera target the camera keeps whatever anchor it has.
        Transform own = new GameObject("Own Anchor").transform;
        m_Follow.anchor = own;
        TreeTunnelEnter plain = Tunnel("Plain Tunnel", null);
        yield return null;
        m_Ball.rigidbody.position = new Vector3(0, 20, 0);
        plain.SendMessage("OnTriggerEnter", m_Ball.collider);
        yield return StartCoroutine_Auto(PlayFixture.Wait(1.2f));
        check.True("plain: released", !plain && !m_Ball.rigidbody.isKinematic, "still riding");
        check.Equal("plain: the camera left alone", own, m_Follow.anchor);
        m_Follow.anchor = null;

        // Without a carrier the ball is not taken.
        TreeTunnelEnter empty = Tunnel("Empty Tunnel", target);
        empty.carrier = null;
        yield return null;
        empty.SendMessage("OnTriggerEnter", m_Ball.collider);
        yield return null;
        check.Equal("no carrier: the ball free", false, m_Ball.rigidbody.isKinematic);
        check.Equal("no carrier: controls kept", true, m_Ball.controlsOn);
        check.Done();
    }
}
