// The raccoon set pieces: a bare raccoon (no clips, switch or cannon picture) and a raccoon whose
// raccoon is gone still let the launcher go on; the steering clips; a whole ride (the launch, the
// raccoon on the ball, the close camera, the steering passed on by the ball, the release at the ground
// and the raccoon gone); the catcher's throw, once, of a small ball only, with and without a camera point;
// a launcher that waits for its raccoon and hands the shot over to it.
using System.Collections;
using KreloEngine;

public class RaccoonChecks : MonoBehaviour
{
    const int kGroundLayer = 10;
    // The input script tilts the device to the right over these frames.
    const int kTiltFrom = 200;
    const int kTiltTo = 240;
    GameCheck check = new GameCheck("raccoon");
    PlimboBall m_Ball;
    SmoothFollow m_Follow;

    void Start()
    {
        PlayerPrefs.DeleteAll();
        PlayFixture.Block(new Vector3(0, -0.5f, 0), new Vector3(100, 1, 100), kGroundLayer);
        m_Follow = (SmoothFollow)PlayFixture.MainCamera(new Vector3(0, 3, -8), Quaternion.Euler(10, 0, 0)).gameObject.AddComponent(typeof(SmoothFollow).Name);
        PlayFixture.RunState();
        m_Ball = PlayFixture.Ball(new Vector3(0, 3, 0));
        m_Ball.rigidbody.isKinematic = true;
        StartCoroutine_Auto(Run());
    }

    static AnimationClip Clip(float length, float lift)
    {
        AnimationClip clip = new AnimationClip();
        clip.SetCurve("Body", typeof(Transform), "localPosition.y", new AnimationCurve(new Keyframe(0, 0), new Keyframe(length, lift)));
        return clip;
    }

    // A raccoon with a body, its clips (short ones) when withClips, on a cannon of its own or on the
    // given holder's.
    static RaccoonCannon Raccoon(string name, bool withClips, Transform parent) { return Raccoon(name, withClips, parent, null); }

    static RaccoonCannon Raccoon(string name, bool withClips, Transform parent, GameObject holder)
    {
        GameObject raccoon = new GameObject(name);
        raccoon.transform.parent = parent;
        GameObject body = GameObject.CreatePrimitive(PlayFixture.kCube);
        body.name = "Body";
        body.transform.parent = raccoon.transform;
        DestroyImmediate(body.collider);
        if (withClips)
        {
            Animation clips = (Animation)raccoon.AddComponent("Animation");
            foreach (string clip in RaccoonFly.OnceClips())
                clips.AddClip(Clip(0.25f, 0.2f), clip);
            foreach (string clip in RaccoonFly.LoopClips())
                clips.AddClip(Clip(0.5f, 0.1f), clip);
        }
        RaccoonFly fly = (RaccoonFly)raccoon.AddComponent(typeof(RaccoonFly).Name);
        if (!holder)
            holder = new GameObject(name + " Cannon");
        RaccoonCannon cannon = (RaccoonCannon)holder.AddComponent(typeof(RaccoonCannon).Name);
        cannon.raccoon = fly;
        return cannon;
    }

    void ExpectCamera(string when, float distance, float height, float smoothTime)
    {
        check.Near(when + ": camera distance", distance, m_Follow.distance, 1e-5f);
        check.Near(when + ": camera height", height, m_Follow.height, 1e-5f);
        check.Near(when + ": camera smoothing", smoothTime, m_Follow.smoothTime, 1e-5f);
    }

    IEnumerator Run()
    {
        // Set up with their clips' wrap modes, the wait clip playing.
        RaccoonCannon bare = Raccoon("Bare Raccoon", false, null);
        RaccoonCannon steering = Raccoon("Steering Raccoon", true, null);
        GameObject perch = new GameObject("Perch");
        RaccoonCannon ride = Raccoon("Ride Raccoon", true, perch.transform);
        ParentDistBase distanceSwitch = (ParentDistBase)perch.AddComponent(typeof(ParentDistBase).Name);
        RaccoonFly raccoon = ride.raccoon;
        raccoon.distanceSwitch = distanceSwitch;
        raccoon.follower = new GameObject("Follower").transform;
        raccoon.cannonRenderer = GameObjects.RendererOf(PlayFixture.Block(new Vector3(5, 1, 0), Vector3.one, 0).transform);
        raccoon.cannonRenderer.enabled = false;
        yield return null;
        yield return null;
        Animation clips = raccoon.animation;
        check.Equal("intro plays once", WrapMode.Once, clips[RaccoonFly.clipIntro].wrapMode);
        check.Equal("spare clip once", WrapMode.Once, clips[RaccoonFly.clipSpare].wrapMode);
        check.Equal("glide loops", WrapMode.Loop, clips[RaccoonFly.clipGlide].wrapMode);
        check.Equal("hold loops", WrapMode.Loop, clips[RaccoonFly.clipSteerNegHold].wrapMode);
        check.Equal("waiting", true, clips.IsPlaying(RaccoonFly.clipWait));

        // A raccoon without clips, distance switch or cannon picture still launches, rides and goes.
        bare.SendMessage("OnTriggerEnter", m_Ball.collider);
        yield return null;
        yield return null;
        check.Equal("bare: launched", true, bare.launched);
        bare.Activate();
        check.Equal("bare: on the ball", bare.raccoon, m_Ball.carrier);
        ExpectCamera("bare ride", 1.0f, 0.25f, 0.05f);
        yield return null;
        check.Equal("bare: flying without an intro", true, bare.raccoon.flying);
        bare.raccoon.StartCoroutine_Auto(bare.raccoon.Coroutine1());
        check.Equal("bare: let go", null, (object)m_Ball.carrier);
        ExpectCamera("bare released", 4.0f, 1.0f, 0.2f);
        yield return new WaitForSeconds(0.3f);
        check.Equal("bare: gone", false, (bool)bare.raccoon);
        // The ball coming in again, and a cannon whose raccoon is gone, leave the launcher free to go on.
        bare.SendMessage("OnTriggerEnter", m_Ball.collider);
        bare.Activate();
        RaccoonCannon orphan = Raccoon("Orphan", false, null);
        DestroyImmediate(orphan.raccoon.gameObject);
        orphan.SendMessage("OnTriggerEnter", m_Ball.collider);
        check.Equal("a cannon without its raccoon does not hold the launcher", true, orphan.launched);
        check.Equal("no carrier from a lost raccoon", null, (object)m_Ball.carrier);

        // Steering: ignored during the intro; a turn plays its start clip once, then its hold clip; an
        // input of 0 glides.
        RaccoonFly steer = steering.raccoon;
        steer.StartCoroutine_Auto(steer.PlayIntro());
        steer.Steer(0.3f);
        check.Equal("no turn during the intro", 0, steer.turn);
        while (!steer.flying && Time.frameCount < 120)
            yield return null;
        check.Equal("gliding after the intro", true, steer.animation.IsPlaying(RaccoonFly.clipGlide));
        steer.Steer(0.3f);
        check.Equal("turning right", 1, steer.turn);
        steer.Steer(0.3f);
        check.Equal("the start clip plays first", true, steer.animation.IsPlaying(RaccoonFly.clipSteerPosStart));
        check.Equal("not yet the hold clip", false, steer.animation.IsPlaying(RaccoonFly.clipSteerPosHold));
        while (steer.animation.IsPlaying(RaccoonFly.clipSteerPosStart) && Time.frameCount < 160)
            yield return null;
        steer.Steer(0.3f);
        check.Equal("then the hold clip", true, steer.animation.IsPlaying(RaccoonFly.clipSteerPosHold));
        steer.Steer(-0.3f);
        check.Equal("turning left", -1, steer.turn);
        check.Equal("the left start clip", true, steer.animation.IsPlaying(RaccoonFly.clipSteerNegStart));
        steer.Steer(0.0f);
        check.Equal("straight again", 0, steer.turn);
        check.Equal("gliding again", true, steer.animation.IsPlaying(RaccoonFly.clipGlide));

        // The ride: the ball comes into the cannon (twice), the raccoon leaves its perch for the ball.
        ride.SendMessage("OnTriggerEnter", m_Ball.collider);
        ride.SendMessage("OnTriggerEnter", m_Ball.collider);
        check.Equal("off its perch", null, (object)raccoon.transform.parent);
        bool switched = false;
        foreach (GameObject child in distanceSwitch.children)
            switched |= child == raccoon.gameObject;
        check.Equal("out of the distance switch", false, switched);
        check.Equal("launch clip", true, clips.IsPlaying(RaccoonFly.clipLaunch));
        while (!ride.launched && Time.frameCount < 200)
            yield return null;
        check.Equal("launched", true, ride.launched);
        check.Equal("cannon picture hidden", false, raccoon.cannonRenderer.enabled);
        check.Equal("follows the ball", m_Ball.transform, raccoon.target);
        yield return null;
        check.Near("at the ball", m_Ball.transform.position, raccoon.transform.position, 1e-4f);
        check.Near("its follower too", m_Ball.transform.position, raccoon.follower.position, 1e-4f);
        check.Near("faces the camera", Camera.main.transform.rotation, raccoon.transform.rotation, 1e-5f);
        // The shot: the raccoon shows up on the ball (a second call changes nothing).
        ride.Activate();
        ride.Activate();
        check.Equal("cannon picture shown", true, raccoon.cannonRenderer.enabled);
        check.Equal("carried", raccoon, m_Ball.carrier);
        ExpectCamera("ride", 1.0f, 0.25f, 0.05f);
        check.Equal("intro, not flying yet", false, raccoon.flying);
        // The tilt to the right reaches the raccoon through the ball.
        while (Time.frameCount < kTiltFrom + 10)
            yield return null;
        check.Equal("flying", true, raccoon.flying);
        check.Equal("the ball's steering turns it", 1, raccoon.turn);
        // With the ball's controls off the raccoon still gets the tilt.
        m_Ball.controlsOn = false;
        raccoon.turn = 0;
        yield return new WaitForFixedUpdate();
        check.Equal("steering reaches it with the controls off", 1, raccoon.turn);
        m_Ball.controlsOn = true;
        while (Time.frameCount < kTiltTo + 5)
            yield return null;
        check.Equal("straight with the device flat", 0, raccoon.turn);
        // Dropped: the raccoon stays on the ball until the ground, then lets go.
        m_Ball.rigidbody.isKinematic = false;
        float off = 0.0f;
        while (m_Ball.carrier && Time.frameCount < 400)
        {
            yield return null;
            if (raccoon.target)
                off = Mathf.Max(off, (raccoon.transform.position - m_Ball.transform.position).magnitude);
        }
        check.Near("on the ball all the way down", 0.0f, off, 1e-4f);
        check.Equal("let go at the ground", null, (object)m_Ball.carrier);
        check.True("the ball on the ground", m_Ball.transform.position.y < 0.6f, "at " + m_Ball.transform.position);
        check.Equal("released", true, raccoon.released);
        check.Equal("release clip", true, clips.IsPlaying(RaccoonFly.clipRelease));
        ExpectCamera("after the ride", 4.0f, 1.0f, 0.2f);
        yield return new WaitForSeconds(0.3f);
        check.Equal("the raccoon is gone", false, (bool)raccoon);

        yield return StartCoroutine_Auto(Catcher(true));
        yield return StartCoroutine_Auto(Catcher(false));
        yield return StartCoroutine_Auto(Launcher());
        check.Done();
    }

    // A catcher on the ground at x = 10, its hold point tilted forward, its mover swinging up.
    IEnumerator Catcher(bool withCameraPoint)
    {
        string name = withCameraPoint ? "catcher" : "catcher without a camera point";
        GameObject holder = new GameObject("Catcher");
        holder.transform.position = new Vector3(10, 0.5f, 0);
        RaccoonTrigger catcher = (RaccoonTrigger)holder.AddComponent(typeof(RaccoonTrigger).Name);
        catcher.holdPoint = new GameObject("Hold").transform;
        catcher.holdPoint.position = new Vector3(10, 1.5f, 0);
        catcher.holdPoint.rotation = Quaternion.Euler(36.87f, 0, 0);
        catcher.mover = new GameObject("Arm").transform;
        catcher.moverStart = new GameObject("Arm Start").transform;
        catcher.moverStart.position = new Vector3(10, 0, 0);
        catcher.moverEnd = new GameObject("Arm End").transform;
        catcher.moverEnd.position = new Vector3(10, 2, 0);
        Transform point = new GameObject("Camera Point").transform;
        if (withCameraPoint)
            catcher.cameraTarget = point;
        // A ball too big by a hair: not caught, and the catcher stays.
        m_Ball.transform.localScale = new Vector3(0.51f, 0.51f, 0.51f);
        int score = PlayerData.score, hits = PlayerData.raccoonHits;
        catcher.SendMessage("OnTriggerEnter", m_Ball.collider);
        check.Equal(name + ": a ball of 0.51 is not caught", false, catcher.catching);
        check.Equal(name + ": no points for it", score, PlayerData.score);
        // Small enough and moving fast: caught (a second entry meanwhile counts nothing).
        m_Ball.transform.localScale = new Vector3(0.5f, 0.5f, 0.5f);
        m_Ball.rigidbody.velocity = new Vector3(6, 0, 0);
        catcher.SendMessage("OnTriggerEnter", m_Ball.collider);
        catcher.SendMessage("OnTriggerEnter", m_Ball.collider);
        check.Equal(name + ": points", score + 50, PlayerData.score);
        check.Equal(name + ": a raccoon success", hits + 1, PlayerData.raccoonHits);
        check.Equal(name + ": the camera's point", withCameraPoint ? point : null, (object)m_Follow.anchor);
        yield return null;
        yield return null;
        check.Near(name + ": held at the hold point", catcher.holdPoint.position, m_Ball.transform.position, 0.05f);
        check.True(name + ": the arm swings", catcher.mover.position.y > 0.0f && catcher.mover.position.y < 2.0f, "at " + catcher.mover.position);
        // The throw: a velocity of 3.5 along the hold point's up axis, whatever the earlier speed.
        Vector3 thrown = catcher.holdPoint.TransformDirection(Vector3.up) * 3.5f;
        float waited = 0.0f;
        while (m_Ball.rigidbody.velocity.magnitude < 1.0f && waited < 1.0f)
        {
            yield return new WaitForFixedUpdate();
            waited += Time.fixedDeltaTime;
        }
        check.True(name + ": a quarter of a second's swing", waited > 0.15f && waited < 0.35f, "thrown after " + waited);
        check.Near(name + ": thrown up the hold point's axis", thrown, m_Ball.rigidbody.velocity, 0.25f);
        check.True(name + ": the arm at the end of its swing", catcher.mover.position.y > 1.7f, "at " + catcher.mover.position);
        yield return new WaitForSeconds(0.6f);
        check.Equal(name + ": the camera follows the ball again", null, (object)m_Follow.anchor);
        check.Equal(name + ": each catcher throws once", false, (bool)catcher);
        yield return new WaitForSeconds(0.6f);
        check.Near(name + ": the ball back to its size", 1.0f, m_Ball.transform.localScale.x, 1e-4f);
        m_Ball.transform.localScale = Vector3.one;
    }

    // A launcher with a raccoon cannon: its barrel goes to the raccoon's pose and waits there until the
    // raccoon has left for the ball, then aims; after the shot it hands over to the raccoon at once, and
    // the end of the shot ends the ride.
    IEnumerator Launcher()
    {
        m_Ball.transform.position = new Vector3(0, 0.5f, -3);
        Cannon launcher = PlayFixture.Launcher();
        RaccoonCannon cannon = Raccoon("Launcher Raccoon", true, launcher.transform, launcher.gameObject);
        cannon.aimPose = new GameObject("Raccoon Pose").transform;
        cannon.aimPose.rotation = Quaternion.Euler(-50, 0, 0);
        RaccoonFly raccoon = cannon.raccoon;
        yield return null;
        check.Equal("the launcher finds its raccoon cannon", cannon, launcher.raccoonCannon);
        launcher.SendMessage("OnTriggerEnter", m_Ball.collider);
        float nearest = 180.0f;
        bool early = false;
        while (!launcher.aiming && Time.frameCount < 780)
        {
            yield return null;
            nearest = Mathf.Min(nearest, Quaternion.Angle(launcher.barrel.rotation, cannon.aimPose.rotation));
            early |= launcher.aiming && !cannon.launched;
        }
        check.Equal("launcher: aiming", true, launcher.aiming);
        check.Equal("launcher: no aiming before the raccoon left", false, early);
        check.True("launcher: the barrel at the raccoon's pose first", nearest <= 1.0f, "came within " + nearest);
        check.True("launcher: then at its start pose", Quaternion.Angle(launcher.barrel.rotation, launcher.restPose.rotation) <= 1.0f, "");
        check.Equal("launcher: the raccoon off the launcher", null, (object)raccoon.transform.parent);
        launcher.fireRequested = true;
        yield return new WaitForFixedUpdate();
        yield return null;
        check.Equal("launcher: removed at once after the shot", false, (bool)launcher);
        check.Equal("launcher: the raccoon on the ball", raccoon, m_Ball.carrier);
        PlayerData.shotOver = true;
        yield return null;
        check.Equal("launcher: the end of the shot ends the ride", null, (object)m_Ball.carrier);
        check.Equal("launcher: released", true, raccoon.released);
        ExpectCamera("after the shot", 4.0f, 1.0f, 0.2f);
    }
}
