// The launcher of a shot: catches the ball in its trigger, turns its barrel into the start pose, lets
// the player aim by dragging (the vertical drag pitches the barrel, the horizontal drag turns the base,
// both within limits) with the trajectory preview and its aim picture showing, and fires the ball along
// the barrel when its fire button is touched. Then it fades out and removes its own script. A launcher set with a
// raccoon cannon first holds its barrel at the raccoon's pose until the raccoon has left for the ball, and
// hands over to the raccoon after the shot.
using System.Collections;
using KreloEngine;

public class Cannon : MonoBehaviour
{
    public Transform barrel;
    public Transform restPose;
    public Transform turnBase;
    public Transform cameraPoint;
    public Transform cameraArm;
    public TrajectoryLine trajectory;
    public Rigidbody ballBody;
    public SmoothFollow follow;
    public RaccoonCannon raccoonCannon;
    public GameObject loadSoundPrefab;
    public GameObject fireSoundPrefab;
    public GameObject loadSound2Prefab;
    public GameObject fireSound2Prefab;
    public GUISkin buttonSkin;
    public GUISkin savedSkin;
    public TouchReader touch;
    public Texture fireButton;
    public Texture aimPicture;
    public float launchSpeed = 15.0f;
    public Vector3 launchDirection = new Vector3(0, 0, 1);
    public float yawRange = 30.0f;
    public float pitchRange = 45.0f;
    public float turnSpeed = 2.0f;
    public float dragFactor = 30.0f;
    public float cameraYawFactor = 1.0f;
    public float cameraYawOffset = 20.0f;
    public bool loading;
    public bool aiming;
    public Vector3 baseStartAngles;
    public float fade;
    public float fadeDirection = 1.0f;
    public float fadeSpeed = 0.5f;
    public bool useRaccoonPose = true;
    // The wait for the raccoon's launch runs: one is enough.
    public bool waitingForRaccoon;
    public bool fireRequested;
    public bool fired;

    // The fire button, in GUI coordinates.
    public static readonly Rect kFireRect = new Rect(8, 4, 80, 50);
    const float kSettledAngle = 1.0f;
    const float kStillAngle = 0.06f;
    const float kControlsDelay = 0.7f;

    void Awake() { useGUILayout = false; }

    void Start()
    {
        touch = (TouchReader)gameObject.GetComponent(typeof(TouchReader).Name);
        follow = (SmoothFollow)Camera.main.GetComponent(typeof(SmoothFollow));
        baseStartAngles = turnBase.rotation.eulerAngles;
        raccoonCannon = (RaccoonCannon)gameObject.GetComponent(typeof(RaccoonCannon).Name);
        fireRequested = false;
    }

    // Catching the ball, unless another launcher (or this one) has fired it in this shot: a ball pushed on
    // into the next launcher is not caught there.
    void OnTriggerEnter(Collider other)
    {
        if (!GameObjects.IsBall(other) || PlayerData.shotFired)
            return;
        // 1. The ball held at the barrel.
        ballBody = other.gameObject.rigidbody;
        ballBody.isKinematic = true;
        ballBody.position = barrel.position;
        // 2. Its controls and sounds off.
        PlimboBall ball = PlimboBall.instance;
        ball.controlsOn = false;
        ball.SetSoundFlag(true);
        ball.StopAllSounds();
        // 3. The barrel turns into its start pose.
        loading = true;
        // 4. The camera sits at the launcher and looks at the preview's marker, when there is one.
        follow.anchor = cameraPoint;
        follow.lookTarget = trajectory ? trajectory.marker : null;
        // 5. The camera arm.
        TurnCameraArm(1.0f);
        // 6. The entry sounds.
        StartCoroutine_Auto(Coroutine1());
        StartCoroutine_Auto(Coroutine2());
        // 7.
        ball.inLauncher = true;
    }

    void TurnCameraArm(float factor)
    {
        float yaw = turnBase.eulerAngles.y;
        Vector3 arm = cameraArm.eulerAngles;
        cameraArm.eulerAngles = new Vector3(arm.x, yaw + (yaw - baseStartAngles.y) * factor + cameraYawOffset, arm.z);
    }

    void Update()
    {
        if (!fired)
            Aim();
    }

    // The on-screen controls while aiming: the aim picture at the right edge, fading in (out after the
    // shot), and until the shot the fire button, which a touch in its rectangle presses.
    void OnGUI()
    {
        if (!aiming)
            return;
        // 1. The fade, 2. as the GUI's opacity.
        fade = Mathf.Clamp01(fade + fadeDirection * Time.deltaTime * fadeSpeed);
        Color c = GUI.color;
        c.a = fade;
        GUI.color = c;
        // 3. The aim picture.
        if (aimPicture)
            GUI.DrawTexture(new Rect(Screen.width - aimPicture.width - 5, 160, aimPicture.width, aimPicture.height), aimPicture);
        // 4. The fire button in its own skin.
        if (fired)
            return;
        savedSkin = GUI.skin;
        GUI.skin = buttonSkin;
        GUI.Button(kFireRect, fireButton);
        if (TouchArea.IsTouched(kFireRect))
            fireRequested = true;
        GUI.skin = savedSkin;
    }

    public void Aim()
    {
        float dt = Time.deltaTime;
        if (loading && raccoonCannon && useRaccoonPose)
        {
            // First the raccoon's pose, until its raccoon has left.
            barrel.rotation = Quaternion.Lerp(barrel.rotation, raccoonCannon.aimPose.rotation, dt * turnSpeed * 2.0f);
            if (!(Quaternion.Angle(barrel.rotation, raccoonCannon.aimPose.rotation) > kSettledAngle) && !waitingForRaccoon)
            {
                waitingForRaccoon = true;
                StartCoroutine_Auto(Coroutine5());
            }
            return;
        }
        if (loading)
        {
            barrel.rotation = Quaternion.Lerp(barrel.rotation, restPose.rotation, dt * turnSpeed * 2.0f);
            if (!(Quaternion.Angle(barrel.rotation, restPose.rotation) > kSettledAngle))
            {
                loading = false;
                aiming = true;
                if (trajectory)
                    trajectory.SetActive(true);
                Debug.Log("shot " + (PlayerData.shotNumber + 1) + " aiming at frame " + Time.frameCount);
            }
            return;
        }
        if (!aiming)
            return;
        // 1. The poses before this frame's turn.
        Vector3 barrelBefore = barrel.rotation.eulerAngles;
        Vector3 baseBefore = turnBase.rotation.eulerAngles;
        // 2. Pitch about the rest pose.
        float r = restPose.rotation.eulerAngles.x;
        float p = ClampAngle(barrelBefore.x + touch.y * dragFactor, r - pitchRange, r + pitchRange);
        barrel.rotation = Quaternion.Slerp(barrel.rotation, Quaternion.Euler(p, barrelBefore.y, 0.0f), dt * turnSpeed);
        // 3. Yaw about the start yaw.
        float w = ClampAngle(baseBefore.y + touch.x * dragFactor, baseStartAngles.y - yawRange, baseStartAngles.y + yawRange);
        turnBase.rotation = Quaternion.Slerp(turnBase.rotation, Quaternion.Euler(0.0f, w, 0.0f), dt * turnSpeed);
        // 4. Still when no angle moved noticeably.
        bool still = IsStill(barrelBefore, barrel.rotation.eulerAngles) && IsStill(baseBefore, turnBase.rotation.eulerAngles);
        // 5. The aiming sound while the finger drags.
        AudioSource source = GameObjects.AudioOf(this);
        if (source && GameObjects.SoundOn())
        {
            if (touch.x != 0.0f || touch.y != 0.0f)
            {
                if (!source.isPlaying)
                    source.Play();
            }
            else if (source.isPlaying)
                source.Stop();
            if (still && source.isPlaying)
                source.Stop();
        }
        // 6. The camera arm repeats the base's turn.
        TurnCameraArm(cameraYawFactor);
    }

    static bool IsStill(Vector3 before, Vector3 after)
    {
        return Mathf.Abs(after.x - before.x) < kStillAngle && Mathf.Abs(after.y - before.y) < kStillAngle &&
               Mathf.Abs(after.z - before.z) < kStillAngle;
    }

    // a held between lo and hi on the circle, so that limits across 0/360 work.
    public static float ClampAngle(float a, float lo, float hi)
    {
        if (AngleHelper.IsBelow(a, hi))
            return hi;
        if (AngleHelper.IsAbove(a, lo))
            return lo;
        return a;
    }

    // The velocity the shot gives the ball: along the barrel at the launch speed.
    public Vector3 LaunchVelocity() { return barrel.TransformDirection(launchDirection) * launchSpeed; }

    void FixedUpdate()
    {
        if (!fireRequested)
            return;
        // 1. Free the ball, 2. fire it.
        fired = true;
        PlayerData.shotFired = true;
        ballBody.isKinematic = false;
        ballBody.AddForce(LaunchVelocity(), ForceMode.VelocityChange);
        // 3. The camera follows the ball again.
        follow.anchor = null;
        follow.lookTarget = null;
        // 4. Controls come back a little later; 5. the ball's sounds and trail.
        PlimboBall ball = PlimboBall.instance;
        ball.StartCoroutine_Auto(ball.Coroutine1(kControlsDelay));
        ball.SetSoundFlag(false);
        ball.ShowTrail();
        // 6. The preview fades.
        if (trajectory)
            trajectory.SetActive(false);
        // 7. Shot sounds and the fade-out.
        StartCoroutine_Auto(Coroutine4());
        StartCoroutine_Auto(Coroutine3());
        StartCoroutine_Auto(Coroutine6());
        // 8.
        fireRequested = false;
        ball.inLauncher = false;
        Debug.Log("shot " + (PlayerData.shotNumber + 1) + " fired at " + LaunchVelocity());
    }

    IEnumerator CloneSound(GameObject template, bool play)
    {
        if (GameObjects.SoundOn())
            yield return StartCoroutine_Auto(GameObjects.CloneForAWhile(template, transform.position, play));
    }

    public IEnumerator Coroutine1() { return CloneSound(loadSoundPrefab, false); }
    public IEnumerator Coroutine2() { return loadSound2Prefab ? CloneSound(loadSound2Prefab, false) : Nothing(); }
    public IEnumerator Coroutine3() { return fireSound2Prefab ? CloneSound(fireSound2Prefab, false) : Nothing(); }
    public IEnumerator Coroutine4() { return CloneSound(fireSoundPrefab, true); }

    static IEnumerator Nothing() { yield break; }

    // Waits for the raccoon's launch; then the barrel turns to its start pose.
    public IEnumerator Coroutine5()
    {
        while (!raccoonCannon.launched)
            yield return null;
        useRaccoonPose = false;
    }

    // After the shot: with a raccoon, hand over to it at once; else fade out, then remove the script.
    public IEnumerator Coroutine6()
    {
        if (raccoonCannon)
        {
            raccoonCannon.Activate();
            Destroy(this);
            yield break;
        }
        fadeDirection = -1.0f;
        while (fade > 0.0f)
            yield return null;
        Destroy(this);
    }
}
