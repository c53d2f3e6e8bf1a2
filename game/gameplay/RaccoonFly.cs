// The raccoon of a raccoon launcher: waits on the launcher, leaves it when the ball comes in, shows up
// when the shot is fired and then flies with the ball, turned to the camera, playing turning clips that
// follow the ball's steering while the camera follows closer; it lets go at the ball's first touch of
// the ground or at the end of the shot and then disappears. Its clips play on its own Animation.
using System.Collections;
using KreloEngine;

public class RaccoonFly : MonoBehaviour
{
    public Renderer cannonRenderer;
    public Transform target;
    public Transform follower;
    public SmoothFollow cameraFollow;
    public ParentDistBase distanceSwitch;
    public float savedDistance;
    public float savedHeight;
    public float savedSmoothTime;
    public int turn;
    public bool flying;
    public bool released;

    public static string clipSpare;
    public static string clipSteerNegStart;
    public static string clipSteerPosStart;
    public static string clipSteerNegHold;
    public static string clipSteerPosHold;
    public static string clipWait;
    public static string clipLaunch;
    public static string clipGlide;
    public static string clipIntro;
    public static string clipRelease;

    // The camera comes this many times closer, and follows as much tighter, during the ride.
    const float kCloser = 4.0f;
    const float kReleaseFade = 0.02f;
    const float kGoneAfter = 0.2f;

    static RaccoonFly()
    {
        clipSpare = GameTexts.ClipRaccoonSpare;
        clipSteerNegStart = GameTexts.ClipRaccoonSteerNegStart;
        clipSteerPosStart = GameTexts.ClipRaccoonSteerPosStart;
        clipSteerNegHold = GameTexts.ClipRaccoonSteerNegHold;
        clipSteerPosHold = GameTexts.ClipRaccoonSteerPosHold;
        clipWait = GameTexts.ClipRaccoonWait;
        clipLaunch = GameTexts.ClipRaccoonLaunch;
        clipGlide = GameTexts.ClipRaccoonGlide;
        clipIntro = GameTexts.ClipRaccoonIntro;
        clipRelease = GameTexts.ClipRaccoonRelease;
    }

    // The clips by wrap mode as Start sets them.
    public static string[] OnceClips() { return new string[] { clipSpare, clipSteerNegStart, clipSteerPosStart, clipLaunch, clipIntro, clipRelease }; }
    public static string[] LoopClips() { return new string[] { clipSteerNegHold, clipSteerPosHold, clipWait, clipGlide }; }

    // A raccoon without an Animation still rides: its clips are left out.
    Animation Clips() { return animation; }

    void Start()
    {
        Animation clips = Clips();
        if (!clips)
        {
            Debug.LogError("The raccoon " + name + " has no Animation: it rides without its clips");
            return;
        }
        foreach (string clip in OnceClips())
            SetWrapMode(clips, clip, WrapMode.Once);
        foreach (string clip in LoopClips())
            SetWrapMode(clips, clip, WrapMode.Loop);
        clips.Play(clipWait);
    }

    static void SetWrapMode(Animation clips, string clip, WrapMode mode)
    {
        AnimationState state = clips[clip];
        if (state != null)
            state.wrapMode = mode;
    }

    void Update()
    {
        if (target)
        {
            transform.position = target.position;
            if (follower)
                follower.position = target.position;
            transform.rotation = Camera.main.transform.rotation;
        }
        else if (released)
            transform.rotation = Camera.main.transform.rotation;
    }

    // Shows up: the intro plays, the ball carries the raccoon and the camera comes close. Only the first
    // call saves the camera's settings, so that a second one cannot make the close ones stick.
    public void Arm()
    {
        StartCoroutine_Auto(PlayIntro());
        PlimboBall.instance.carrier = this;
        if (cameraFollow)
            return;
        cameraFollow = SmoothFollow.instance;
        savedDistance = cameraFollow.distance;
        savedHeight = cameraFollow.height;
        savedSmoothTime = cameraFollow.smoothTime;
        cameraFollow.distance /= kCloser;
        cameraFollow.height /= kCloser;
        cameraFollow.smoothTime /= kCloser;
    }

    // Leaves the launcher: out of the distance switching (when there is a switch), off its parent, into
    // the launch clip.
    public void Launch()
    {
        if (distanceSwitch)
            distanceSwitch.Release(gameObject);
        transform.parent = null;
        Animation clips = Clips();
        if (clips)
            clips.CrossFade(clipLaunch);
    }

    public bool IsLaunchDone()
    {
        Animation clips = Clips();
        return !clips || !clips.IsPlaying(clipLaunch);
    }

    public IEnumerator PlayIntro()
    {
        Animation clips = Clips();
        if (clips)
        {
            clips.Stop();
            clips.Play(clipIntro);
            while (clips && clips.IsPlaying(clipIntro))
                yield return null;
            if (clips)
                clips.Play(clipGlide);
        }
        flying = true;
    }

    // The ball's steering input s, every physics step of the ride.
    public void Steer(float s)
    {
        if (!flying)
            return;
        Animation clips = Clips();
        if (!clips)
            return;
        if (s == 0.0f)
        {
            clips.CrossFade(clipGlide);
            turn = 0;
            return;
        }
        int side = s < 0.0f ? -1 : 1;
        if (turn != side)
        {
            turn = side;
            clips.Stop();
            clips.Play(side < 0 ? clipSteerNegStart : clipSteerPosStart);
        }
        else if (!clips.isPlaying)
        {
            clips.Stop();
            clips.Play(side < 0 ? clipSteerNegHold : clipSteerPosHold);
        }
    }

    // Lets go: the ball is free, the camera's settings come back, and the raccoon is gone shortly after.
    public IEnumerator Coroutine1()
    {
        target = null;
        PlimboBall ball = PlimboBall.instance;
        if (ball && ball.carrier == this)
            ball.carrier = null;
        released = true;
        Animation clips = Clips();
        if (clips)
            clips.CrossFade(clipRelease, kReleaseFade);
        if (cameraFollow)
        {
            cameraFollow.distance = savedDistance;
            cameraFollow.height = savedHeight;
            cameraFollow.smoothTime = savedSmoothTime;
        }
        Debug.Log("raccoon released the ball at " + transform.position);
        yield return new WaitForSeconds(kGoneAfter);
        Destroy(gameObject);
    }
}
