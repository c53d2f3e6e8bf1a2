// Path following: the quaternion and ease helpers, key positions and rotations at node times against
// closed forms, the end keys, failures, and passes driven by the frame loop; then the path controller's
// node order and key times.
using System;
using KreloEngine;

public class SplineChecks : MonoBehaviour
{
    GameCheck check = new GameCheck("spline");
    SplineInterpolator m_Once, m_Loop;
    int m_Frame;

    static Quaternion Yaw(float degrees) { return Quaternion.Euler(0, degrees, 0); }

    SplineInterpolator NewInterpolator(string name)
    {
        return (SplineInterpolator)new GameObject(name).AddComponent(typeof(SplineInterpolator));
    }

    void Start()
    {
        Helpers();
        Keys();
        Failures();
        Controller();

        // Passes over two keys half a second apart, driven by the frame loop: once, and repeating.
        m_Once = NewInterpolator("once");
        m_Once.AddKey(new Vector3(0, 0, 0), Yaw(0), 0.0f, new Vector2(0, 1));
        m_Once.AddKey(new Vector3(4, 2, 0), Yaw(90), 0.5f, new Vector2(0, 1));
        m_Once.Begin(null, true, eWrapMode.ONCE);
        m_Loop = NewInterpolator("loop");
        m_Loop.AddKey(new Vector3(0, 0, 0), Yaw(0), 0.0f, new Vector2(0, 1));
        m_Loop.AddKey(new Vector3(6, 0, 0), Yaw(0), 0.5f, new Vector2(0, 1));
        m_Loop.Begin(null, false, (eWrapMode)7);
    }

    void Helpers()
    {
        Quaternion zero = SplineMath.Log(Quaternion.identity);
        check.True("log identity", zero.x == 0 && zero.y == 0 && zero.z == 0 && zero.w == 0, "got " + zero);
        check.Near("exp zero", Quaternion.identity, SplineMath.Exp(new Quaternion(0, 0, 0, 0)), 0.0f);
        Quaternion q = Yaw(70);
        check.Near("exp log", q, SplineMath.Exp(SplineMath.Log(q)), 1e-5f);
        Quaternion p = Yaw(10), r = Yaw(100), a = Yaw(30), b = Yaw(80);
        check.Near("squad at 0", p, SplineMath.Squad(0, p, r, a, b), 1e-6f);
        check.Near("squad at 1", r, SplineMath.Squad(1, p, r, a, b), 1e-6f);
        check.Near("slerp unflipped midway", Yaw(55), SplineMath.SlerpUnflipped(p, r, 0.5f), 1e-5f);

        float[] ts = { 0.0f, 0.25f, 0.5f, 0.99f };
        foreach (float t in ts)
            check.Near("even ease " + t, t, SplineMath.SineEase(t, 0, 1), 1e-6f);
        check.Near("ease 0.5 0.5", 0.5f, SplineMath.SineEase(0.5f, 0.5f, 0.5f), 1e-6f);
        check.Near("ease in starts slow", 0.0f, SplineMath.SineEase(0.0f, 0.3f, 0.7f), 1e-6f);
        check.Near("ease ends at 1", 1.0f, SplineMath.SineEase(1.0f, 0.3f, 0.7f), 1e-6f);
        // No ease-out length: the end of a segment and a frame's overshoot stay numbers.
        check.Equal("even ease at 1", 1.0f, SplineMath.SineEase(1.0f, 0, 1));
        float over = SplineMath.SineEase(1.25f, 0, 1);
        check.True("even ease past 1", !float.IsNaN(over) && !float.IsInfinity(over), "got " + over);
        check.True("no lengths at all", !float.IsNaN(SplineMath.SineEase(0.0f, 0, 0)), "NaN");
    }

    void Keys()
    {
        // Evenly spaced keys on a line move evenly between the inner keys (Catmull-Rom reproduces lines).
        SplineInterpolator line = NewInterpolator("line");
        for (int k = 0; k < 5; k++)
            line.AddKey(new Vector3(2 * k, 0, 0), Yaw(20 * k), k, new Vector2(0, 1));
        line.Begin(null, true, eWrapMode.ONCE);
        check.Equal("two end keys added", 7, line.keys.Count);
        for (int k = 0; k < 5; k++)
            check.Near("line key " + k, new Vector3(2 * k, 0, 0), line.PositionAtTime(k), 1e-5f);
        float[] inner = { 1.25f, 1.5f, 2.75f };
        foreach (float time in inner)
            check.Near("line at " + time, new Vector3(2 * time, 0, 0), line.PositionAtTime(time), 1e-4f);
        check.Near("line past the end", new Vector3(8, 0, 0), line.PositionAtTime(9), 0.0f);
        // Rotations at node times are the node rotations; about one axis, squad is the even turn.
        for (int i = 1; i <= 4; i++)
        {
            check.Near("rotation at key " + (i - 1), Yaw(20 * (i - 1)), line.RotationAt(i, 0), 1e-5f);
            check.Near("rotation at end of segment " + i, Yaw(20 * i), line.RotationAt(i, 1), 1e-5f);
        }
        check.Near("rotation midway", Yaw(30), line.RotationAt(2, 0.5f), 1e-4f);

        // Two keys: one segment whose middle is the middle of the keys.
        SplineInterpolator two = NewInterpolator("two");
        two.AddKey(new Vector3(0, 0, 0), Quaternion.identity, 0, new Vector2(0, 1));
        two.AddKey(new Vector3(10, 4, 0), Quaternion.identity, 2, new Vector2(0, 1));
        two.Begin(null, false, eWrapMode.ONCE);
        check.Near("two keys midway", new Vector3(5, 2, 0), two.PositionAtTime(1), 1e-5f);
        // Hermite at a quarter with both end tangents half the chord: 0.15625 + 0.0703125 - 0.0234375.
        check.Near("two keys quarter", new Vector3(10, 4, 0) * 0.203125f, two.PositionAtTime(0.5f), 1e-5f);

        // A rotation stored as the negative of its predecessor's is turned into the same hemisphere.
        SplineInterpolator flip = NewInterpolator("flip");
        Quaternion q = Yaw(40);
        flip.AddKey(Vector3.zero, q, 0, new Vector2(0, 1));
        flip.AddKey(Vector3.zero, new Quaternion(-q.x, -q.y, -q.z, -q.w), 1, new Vector2(0, 1));
        flip.Begin(null, true, eWrapMode.ONCE);
        check.True("flipped key", Quaternion.Dot(flip.keys[1].rotation, flip.keys[2].rotation) > 0.99f, "not in one hemisphere");
        check.Near("flipped midway stays", q, flip.RotationAt(1, 0.5f), 1e-5f);

        // A closed path: the outer keys lie on the lines toward the last caller key and toward the second.
        SplineInterpolator loop = NewInterpolator("closed");
        Vector3[] corners = { new Vector3(0, 0, 0), new Vector3(4, 0, 0), new Vector3(4, 0, 2), new Vector3(0, 0, 2) };
        for (int k = 0; k < 4; k++)
            loop.AddKey(corners[k], Quaternion.identity, k, new Vector2(0, 1));
        loop.CloseLoop(4);
        loop.Begin(null, false, eWrapMode.LOOP);
        check.Equal("closed key count", 7, loop.keys.Count);
        check.Near("front control key", new Vector3(0, 0, 4), loop.keys[0].position, 1e-5f);
        check.Near("closing key", corners[0], loop.keys[5].position, 0.0f);
        check.Equal("closing key time", 4.0f, loop.keys[5].time);
        check.Near("back control key", new Vector3(2, 0, 0), loop.keys[6].position, 1e-5f);
        check.Near("closed path at its joint", corners[0], loop.PositionAtTime(4), 0.0f);
    }

    void Failures()
    {
        SplineInterpolator one = NewInterpolator("one");
        one.AddKey(Vector3.one, Quaternion.identity, 0, new Vector2(0, 1));
        check.Throws("one key", GameTexts.SplineTooFewKeys, delegate { one.Begin(null, false, eWrapMode.ONCE); });
        check.Equal("state after failed begin", SplineInterpolator.State.SinglePass, one.state);
        check.Throws("add after begin", GameTexts.SplineAddNotCollecting, delegate { one.AddKey(Vector3.zero, Quaternion.identity, 1, Vector2.zero); });
        check.Throws("close after begin", GameTexts.SplineEndsNotCollecting, delegate { one.CloseLoop(1); });
        check.Throws("begin twice", GameTexts.SplineBeginNotCollecting, delegate { one.Begin(null, false, eWrapMode.ONCE); });
        SplineInterpolator caller = NewInterpolator("caller");
        for (int k = 0; k < 3; k++)
            caller.AddKey(Vector3.one * k, Quaternion.identity, k, new Vector2(0, 1));
        caller.UseExplicitEnds();
        check.Throws("caller ends need four", GameTexts.SplineTooFewKeys, delegate { caller.Begin(null, false, eWrapMode.ONCE); });
        one.Clear();
        check.Equal("cleared", SplineInterpolator.State.Collecting, one.state);
        check.Equal("cleared keys", 0, one.keys.Count);
    }

    Transform Node(Transform root, string name, Vector3 position)
    {
        GameObject node = new GameObject(name);
        node.transform.parent = root;
        node.transform.position = position;
        return node.transform;
    }

    void Controller()
    {
        GameObject root = new GameObject("Node0 root");
        Node(root.transform, "Node2", new Vector3(0, 0, 6));
        Node(root.transform, "Node10", new Vector3(0, 0, 3));
        Node(root.transform, "Node1", new Vector3(0, 0, 0));
        SplineController controller = (SplineController)new GameObject("follower").AddComponent(typeof(SplineController));
        controller.nodeRoot = root;
        controller.closedPath = false;
        controller.nodeTransforms = controller.CollectNodes();
        string order = "";
        foreach (Transform node in controller.nodeTransforms)
            order += node.gameObject.name + " ";
        check.Equal("node order", "Node1 Node10 Node2 ", order);
        controller.Follow();
        check.Equal("following", true, controller.following);
        float[] open = { 0, 0, 5, 10, 10 };
        for (int k = 0; k < open.Length; k++)
            check.Near("open key time " + k, open[k], controller.interpolator.keys[k].time, 1e-5f);
        check.Near("open path at 5", new Vector3(0, 0, 3), controller.PositionAt(5), 1e-5f);
        // The preview samples a throw-away interpolator of its own and leaves the followed one as it was.
        controller.previewPath = true;
        controller.SendMessage("OnDrawGizmos");
        check.Equal("preview leaves one interpolator", 1, controller.GetComponents(typeof(SplineInterpolator)).Length);
        check.Near("preview leaves the path", new Vector3(0, 0, 3), controller.PositionAt(5), 1e-5f);
        check.Equal("preview keeps following", true, controller.following);

        SplineController closed = (SplineController)new GameObject("closed follower").AddComponent(typeof(SplineController));
        closed.nodeRoot = root;
        closed.orientation = eNodeRotation.ALONG_PATH;
        closed.nodeTransforms = closed.CollectNodes();
        closed.Follow();
        float[] times = { 0, 0, 3.333333f, 6.666667f, 10, 10 };
        for (int k = 0; k < times.Length; k++)
            check.Near("closed key time " + k, times[k], closed.interpolator.keys[k].time, 1e-4f);
        check.Near("closed last node looks at the first", Quaternion.LookRotation(new Vector3(0, 0, -6), Vector3.up),
                   closed.interpolator.keys[3].rotation, 1e-5f);

        SplineController none = (SplineController)new GameObject("no keys").AddComponent(typeof(SplineController));
        none.nodeRoot = root;
        none.orientation = (eNodeRotation)5;
        none.closedPath = false;
        none.nodeTransforms = none.CollectNodes();
        check.Throws("unknown rotation adds no keys", GameTexts.SplineTooFewKeys, delegate { none.Follow(); });
        check.Equal("not following", false, none.following);
    }

    void Update()
    {
        m_Frame++;
        // A quarter of the way in (frame 8 of 30): between the keys, rising.
        if (m_Frame == 8)
        {
            Vector3 p = m_Once.transform.position;
            check.True("once on its way", p.x > 0.0f && p.x < 4.0f && p.y > 0.0f, "at " + p);
        }
        if (m_Frame == 45)
        {
            check.Equal("once finished", SplineInterpolator.State.Finished, m_Once.state);
            check.Near("once at the last key", new Vector3(4, 2, 0), m_Once.transform.position, 0.0f);
            check.Near("once turned to the last key", Yaw(90), m_Once.transform.rotation, 1e-5f);
            check.Equal("loop repeating", SplineInterpolator.State.Repeating, m_Loop.state);
            check.True("loop started again", m_Loop.elapsed < 0.5f && m_Loop.segment == 1, "elapsed " + m_Loop.elapsed);
            check.True("loop back near the start", m_Loop.transform.position.x < 6.0f, "at " + m_Loop.transform.position);
            check.Done();
        }
    }
}
