// The course set pieces on a ball floating without gravity: the pushers' velocity changes (once, and on
// every entry), the bumper's points and push (by hand and by a real hit), the scattered group, the
// sounding and self-removing pieces, the tag swap, the two nearest candidates, the camera backdrop and
// the next-shot registrar; pieces with empty slots or missing components work without an exception.
using System;
using System.Collections;
using System.Reflection;
using KreloEngine;

public class SetPieceChecks : MonoBehaviour
{
    const int kGroundLayer = 10;
    GameCheck check = new GameCheck("setpieces");
    PlimboBall m_Ball;
    Camera m_Camera;

    void Start()
    {
        PlayerPrefs.DeleteAll();
        m_Camera = PlayFixture.MainCamera(new Vector3(0, 2, -10), Quaternion.identity);
        m_Ball = PlayFixture.Ball(new Vector3(0, 20, 0));
        m_Ball.controlsOn = false;
        m_Ball.rigidbody.useGravity = false;
        m_Ball.gameObject.tag = GameTexts.TagBall;
        StartCoroutine_Auto(Run());
    }

    // The ball at rest at a place of its own for the next check.
    IEnumerator Still(Vector3 at)
    {
        Rigidbody body = m_Ball.rigidbody;
        body.velocity = Vector3.zero;
        body.angularVelocity = Vector3.zero;
        body.position = at;
        yield return null;
    }

    static Collision CollisionWith(Collider other)
    {
        Collision c = (Collision)Activator.CreateInstance(typeof(Collision), true);
        typeof(Collision).GetField("m_Collider", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(c, other);
        typeof(Collision).GetField("m_Rigidbody", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(c, other.rigidbody);
        return c;
    }

    static T Piece<T>(string name, Vector3 at, Quaternion rotation) where T : Component
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = at;
        holder.transform.rotation = rotation;
        return (T)holder.AddComponent(typeof(T).Name);
    }

    IEnumerator Run()
    {
        yield return null;
        Collider ball = m_Ball.collider;
        GameObject stranger = GameObject.CreatePrimitive(PlayFixture.kCube);
        stranger.transform.position = new Vector3(50, 50, 50);

        // A ball pusher turned half round pushes the ball forwards once, even when entered twice in a frame.
        yield return StartCoroutine_Auto(Still(new Vector3(0, 20, 0)));
        BallPusher once = Piece<BallPusher>("Ball Pusher", Vector3.zero, Quaternion.Euler(0, 180, 0));
        once.SendMessage("OnTriggerEnter", stranger.collider);
        once.SendMessage("OnTriggerEnter", ball);
        once.SendMessage("OnTriggerEnter", ball);
        yield return null;
        check.Near("ball pusher: one push forwards", new Vector3(0, 0, 3), m_Ball.rigidbody.velocity, 1e-3f);
        check.True("ball pusher: removed", !once, "still there");

        // A pusher turned a quarter round pushes along its turned direction on every entry, shows the
        // trail, and without a sound of its own stays silent.
        yield return StartCoroutine_Auto(Still(new Vector3(0, 20, 0)));
        Pusher pusher = Piece<Pusher>("Pusher", Vector3.zero, Quaternion.Euler(0, 90, 0));
        pusher.watching = false;
        pusher.SendMessage("OnTriggerEnter", ball);
        pusher.SendMessage("OnTriggerEnter", ball);
        pusher.SendMessage("OnTriggerEnter", stranger.collider);
        yield return null;
        check.Near("pusher: two pushes", new Vector3(0, 0, -30), m_Ball.rigidbody.velocity, 1e-3f);
        check.Equal("pusher: the trail shows", true, m_Ball.trail.enabled);
        check.True("pusher: stays", pusher, "removed");

        // A bumper hit twice before its next frame pays twice and pushes its prop once, with twice the
        // ball's velocity and its lift; a bumper without a body of its own pays and goes.
        yield return StartCoroutine_Auto(Still(new Vector3(0, 20, 0)));
        m_Ball.rigidbody.velocity = new Vector3(0, 0, 2);
        Bumper bumper = Piece<Bumper>("Bumper", new Vector3(0, 30, 0), Quaternion.identity);
        bumper.gameObject.AddComponent("Rigidbody");
        Rigidbody prop = bumper.rigidbody;
        prop.useGravity = false;
        Bumper bodiless = Piece<Bumper>("Bodiless Bumper", new Vector3(0, 40, 0), Quaternion.identity);
        int before = PlayerData.score;
        bumper.SendMessage("OnCollisionEnter", CollisionWith(ball));
        bumper.SendMessage("OnCollisionEnter", CollisionWith(ball));
        bumper.SendMessage("OnCollisionEnter", CollisionWith(stranger.collider));
        bodiless.SendMessage("OnCollisionEnter", CollisionWith(ball));
        check.Equal("bumper: each hit pays", 3 * bumper.points, PlayerData.score - before);
        yield return null;
        yield return null;
        check.Near("bumper: one push", new Vector3(0, 4, 4), prop.velocity, 1e-3f);
        check.True("bumper: removed", !bumper, "still there");
        check.True("bumper without a body: removed", !bodiless, "still there");

        yield return StartCoroutine_Auto(Scatter(ball, stranger));
        yield return StartCoroutine_Auto(Bounce());
        Helpers(ball, stranger);
        yield return StartCoroutine_Auto(Nearest());
        check.Done();
    }

    // Three pieces held still until the ball arrives, then thrown with half its velocity and a random lift;
    // a tagged arrival in the same frame pays nothing more, and a tagged arrival without a body scatters
    // another group upwards only.
    IEnumerator Scatter(Collider ball, GameObject stranger)
    {
        yield return StartCoroutine_Auto(Still(new Vector3(0, 20, 0)));
        m_Ball.rigidbody.velocity = new Vector3(0, 0, 4);
        RandomPusher group = Piece<RandomPusher>("Scatter Group", new Vector3(0, 60, 0), Quaternion.identity);
        RandomPusher other = Piece<RandomPusher>("Other Group", new Vector3(0, 80, 0), Quaternion.identity);
        Rigidbody[] pieces = new Rigidbody[4];
        for (int i = 0; i < pieces.Length; i++)
        {
            GameObject piece = GameObject.CreatePrimitive(PlayFixture.kCube);
            piece.transform.parent = (i < 3 ? group : other).transform;
            piece.transform.localPosition = new Vector3(i * 2, 0, 0);
            piece.AddComponent("Rigidbody");
            pieces[i] = piece.rigidbody;
            pieces[i].useGravity = false;
        }
        yield return null;
        check.Equal("scatter: held still", true, pieces[0].isKinematic && pieces[2].isKinematic && pieces[3].isKinematic);
        GameObject tagged = new GameObject("Tagged");
        tagged.AddComponent("BoxCollider");
        tagged.tag = GameTexts.TagScatter;
        GameObject taggedBody = GameObject.CreatePrimitive(PlayFixture.kCube);
        taggedBody.transform.position = new Vector3(-50, 50, 50);
        taggedBody.AddComponent("Rigidbody");
        taggedBody.rigidbody.useGravity = false;
        taggedBody.tag = GameTexts.TagScatter;
        int before = PlayerData.score;
        group.SendMessage("OnTriggerEnter", stranger.collider);
        check.Equal("scatter: a stranger changes nothing", true, pieces[0].isKinematic);
        group.SendMessage("OnTriggerEnter", ball);
        group.SendMessage("OnTriggerEnter", taggedBody.collider);
        other.SendMessage("OnTriggerEnter", tagged.collider);
        yield return null;
        check.Equal("scatter: each group pays once", 2 * group.points, PlayerData.score - before);
        check.Equal("scatter: collected", true, group.collected);
        for (int i = 0; i < 3; i++)
        {
            Vector3 v = pieces[i].velocity;
            check.True("scatter: piece " + i, !pieces[i].isKinematic && Mathf.Abs(v.z - 2) < 1e-3f && v.y >= 0.5f && v.y <= 1.0f &&
                       Mathf.Abs(v.x) < 1e-3f, "velocity " + v);
        }
        Vector3 up = pieces[3].velocity;
        check.True("scatter: a bodiless arrival lifts only", up.y >= 0.5f && up.y <= 1.0f && Mathf.Abs(up.z) < 1e-3f, "velocity " + up);
                check.True("scatter: removed", !group, "still there");
    }

    // A real hit: the ball rolling into a resting prop knocks it forwards and up.
    IEnumerator Bounce()
    {
        GameObject ground = PlayFixture.Block(new Vector3(100, -0.5f, 0), new Vector3(20, 1, 40), kGroundLayer);
        GameObject prop = GameObject.CreatePrimitive(PlayFixture.kCube);
        prop.transform.position = new Vector3(100, 0.5f, 4);
        prop.AddComponent("Rigidbody");
        Bumper bumper = (Bumper)prop.AddComponent(typeof(Bumper).Name);
        yield return StartCoroutine_Auto(Still(new Vector3(100, 0.5f, 0)));
        m_Ball.rigidbody.useGravity = true;
        int before = PlayerData.score;
        m_Ball.rigidbody.velocity = new Vector3(0, 0, 6);
        for (int i = 0; i < 90 && bumper; i++)
            yield return null;
        yield return null;
        check.Equal("bounce: the hit pays", 50, PlayerData.score - before);
        check.True("bounce: the bumper went", !bumper, "never hit");
        Vector3 v = prop.rigidbody.velocity;
        check.True("bounce: the prop flies forwards and up", v.z > 4 && v.y > 1, "velocity " + v);
        m_Ball.rigidbody.useGravity = false;
        Destroy(ground);
    }

    void Helpers(Collider ball, GameObject stranger)
    {
        // The self-removing piece goes for the ball only; the sounding piece sounds for it.
        SelfDestruct gone = Piece<SelfDestruct>("Self Destruct", Vector3.zero, Quaternion.identity);
        gone.SendMessage("OnTriggerEnter", stranger.collider);
        check.True("self destruct: stays for a stranger", gone, "removed");
        ImpactSound sounding = Piece<ImpactSound>("Impact Sound", Vector3.zero, Quaternion.identity);
        sounding.gameObject.AddComponent("AudioSource");
        sounding.SendMessage("OnTriggerEnter", stranger.collider);
        check.Equal("impact sound: silent for a stranger", false, GameObjects.AudioOf(sounding).isPlaying);
        Piece<ImpactSound>("Silent Impact", Vector3.zero, Quaternion.identity).SendMessage("OnCollisionEnter", CollisionWith(ball));

        // The tag swap, on every tagged entry; an empty slot leaves the other switching.
        GameObject shown = new GameObject("Shown"), hidden = new GameObject("Hidden");
        hidden.active = false;
        TagActivator swap = Piece<TagActivator>("Tag Activator", Vector3.zero, Quaternion.identity);
        swap.hideObject = shown;
        swap.showObject = hidden;
        swap.SendMessage("OnTriggerEnter", stranger.collider);
        check.Equal("tag: a stranger swaps nothing", true, shown.active && !hidden.active);
        swap.SendMessage("OnTriggerEnter", ball);
        check.Equal("tag: swapped", true, !shown.active && hidden.active);
        shown.active = true;
        swap.SendMessage("OnTriggerEnter", ball);
        check.Equal("tag: swapped again", true, !shown.active);
        TagActivator half = Piece<TagActivator>("Half Tag Activator", Vector3.zero, Quaternion.identity);
        GameObject later = new GameObject("Later");
        later.active = false;
        half.showObject = later;
        half.SendMessage("OnTriggerEnter", ball);
        check.Equal("tag: an empty hide slot still shows", true, later.active);

        // The backdrop keeps its offset to the camera; the registrar registers its points.
        OffsetFollower backdrop = Piece<OffsetFollower>("Backdrop", new Vector3(1, 5, 30), Quaternion.identity);
        backdrop.SendMessage("Start");
        m_Camera.transform.position = new Vector3(10, 2, -10);
        backdrop.SendMessage("LateUpdate");
        check.Near("backdrop: offset kept", new Vector3(11, 5, 30), backdrop.transform.position, 1e-4f);
        m_Camera.transform.position = new Vector3(0, 2, -10);
        PositionRegistrar registrar = Piece<PositionRegistrar>("Registrar", new Vector3(0, 0, 7), Quaternion.identity);
        registrar.cameraPoint = new GameObject("Camera Point").transform;
        registrar.SendMessage("Start");
        check.Equal("registrar: ball point", (Component)registrar.transform, PlayerData.nextBallPoint);
        check.Equal("registrar: camera point", registrar.cameraPoint, PlayerData.nextCameraPoint);
    }

    // Candidates at the given distances from the camera keep the two nearest active, every third frame.
    IEnumerator Nearest()
    {
        Vector3 cam = m_Camera.transform.position;
        float[][] layouts = { new float[] { 5 }, new float[] { 5, 5, 5 }, new float[] { 9, 3, 7, 4 } };
        bool[][] active = { new bool[] { true }, new bool[] { false, true, true }, new bool[] { false, true, false, true } };
        for (int l = 0; l < layouts.Length; l++)
        {
            GameObject root = new GameObject("Candidates " + l);
            root.active = false;
            ChildDistanceActivator activator = (ChildDistanceActivator)root.AddComponent(typeof(ChildDistanceActivator).Name);
            activator.objects = new GameObject[layouts[l].Length];
            for (int i = 0; i < layouts[l].Length; i++)
            {
                GameObject candidate = new GameObject("Candidate " + i);
                candidate.transform.position = cam + new Vector3(0, 0, layouts[l][i]);
                GameObject child = new GameObject("Child");
                child.transform.parent = candidate.transform;
                activator.objects[i] = candidate;
            }
            root.active = true;
            yield return null;
            string got = "";
            bool same = true;
            for (int i = 0; i < layouts[l].Length; i++)
            {
                GameObject c = activator.objects[i];
                got += (c.active ? "on" : "off") + (c.transform.GetChild(0).gameObject.active ? "+ " : "- ");
                same &= c.active == active[l][i] && c.transform.GetChild(0).gameObject.active == active[l][i];
            }
            check.True("nearest: layout " + l, same, got);
            // A destroyed candidate is skipped: the next nearest takes its place at a later check.
            if (l == 2)
            {
                Destroy(activator.objects[1]);
                for (int f = 0; f < 3; f++)
                    yield return null;
                check.Equal("nearest: the next takes a destroyed one's place", true,
                            activator.objects[0].active == false && activator.objects[2].active && activator.objects[3].active);
            }
            Destroy(root);
        }
        // Empty slots in the scene and a missing list are skipped.
        GameObject empty = new GameObject("Empty Candidates");
        empty.active = false;
        ChildDistanceActivator gaps = (ChildDistanceActivator)empty.AddComponent(typeof(ChildDistanceActivator).Name);
        GameObject lone = new GameObject("Lone");
        lone.active = false;
        gaps.objects = new GameObject[] { null, lone, null };
        ((ChildDistanceActivator)new GameObject("No Candidates").AddComponent(typeof(ChildDistanceActivator).Name)).objects = null;
        empty.active = true;
        yield return null;
        check.Equal("nearest: empty slots skipped", true, lone.active);
    }
}
