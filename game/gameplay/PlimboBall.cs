// The player's ball: steered every physics step by the tilt in a frame built from the main camera, with
// its height over the ground, hiding between shots, the power-ups the player releases, its looping
// sounds, its trail and its timed particle effects. A raccoon riding on it (carrier) takes its sideways
// steering and lets go when the ball touches the ground. The current ball is PlimboBall.instance.
using System.Collections;
using KreloEngine;

public class PlimboBall : MonoBehaviour
{
    public ParticleEmitter effectEmitter1;
    public ParticleEmitter effectEmitter2;
    public GameObject explosionPrefab;
    public GameObject hoverPrefab;
    public TrailRenderer trail;
    public GameAudio soundA;
    public GameAudio rollSound;
    public GameAudio soundB;
    public GameAudio airSound;
    public GameAudio soundC;
    public GameAudio currentLoop;
    public GameObject boostBackSoundPrefab;
    public GameObject boostSoundPrefab;
    public int maxAngularSpeed = 10;
    public float trailTime = 1.0f;
    public bool controlsOn = true;
    public float explosionForce = 100.0f;
    public float explosionRadius = 10.0f;
    public int steerSign = 1;
    public float torqueScale = 1.0f;
    public float trailTimer;
    public float resizeTime = 1.0f;
    public bool resizeAbort;
    public float heightAboveGround;
    public bool rollingSoundOn = true;
    public bool hidden;
    public Vector3 hiddenPosition;
    public float groundHeight;
    public bool inLauncher;
    public RaccoonFly carrier;

    public static PlimboBall instance;

    // Above this height over the ground the air loop plays instead of the rolling one.
    const float kAirHeight = 0.5f;
    const int kGroundLayer = 10;
    const float kTiltScale = 5.0f;
    const float kForwardPush = 30.0f;
    const float kBackwardPush = 10.0f;
    const float kRaccoonSteer = 4.5f;

    void Awake()
    {
        rigidbody.maxAngularVelocity = maxAngularSpeed;
        trail = (TrailRenderer)gameObject.GetComponent(typeof(TrailRenderer));
        if (trail)
            trail.enabled = false;
        controlsOn = true;
        hidden = false;
    }

    void Start()
    {
        if (!instance)
            instance = this;
    }

    // The device acceleration as the game holds the device: a quarter turn in landscape. A reading beyond
    // what a device in a hand measures is held at that (a number that is none counts as level), so that no
    // reading can spin the ball beyond what its steering means.
    public static Vector3 Tilt()
    {
        Vector3 a = iPhoneInput.acceleration;
        a = new Vector3(Reading(a.x), Reading(a.y), Reading(a.z));
        if (GameManager.landscape)
            return new Vector3(-a.y, a.x, a.z);
        return a;
    }

    // The most that a held device reads along an axis, in g.
    const float kMostTilt = 2.0f;

    static float Reading(float g)
    {
        if (float.IsNaN(g))
            return 0.0f;
        return Mathf.Clamp(g, -kMostTilt, kMostTilt);
    }

    // The steering torque for a sideways tilt tiltX, the ball at ball and a camera at cameraPosition with
    // cameraRight its right axis: spin about the right axis rolls away from the camera, spin about the
    // camera-to-ball line rolls to the side.
    public static Vector3 SteeringTorque(float tiltX, Vector3 ball, Vector3 cameraPosition, Vector3 cameraRight,
                                         float torqueScale, int steerSign)
    {
        float s = tiltX * kTiltScale;
        Vector3 f = (ball - cameraPosition).normalized;
        Vector3 r = cameraRight.normalized * torqueScale;
        return f * s * (-torqueScale * steerSign) + r;
    }

    void FixedUpdate()
    {
        // 1. The tilt, as the device is held.
        Vector3 a = Tilt();
        // 2. Steering torque as an immediate change of spin.
        float s = a.x;
        if (controlsOn && !hidden)
        {
            Transform cam = Camera.main.transform;
            Vector3 c = cam.position;
            Vector3 right = c - cam.TransformPoint(Vector3.left);
            rigidbody.AddTorque(SteeringTorque(a.x, transform.position, c, right, torqueScale, steerSign), ForceMode.VelocityChange);
            s = a.x * kTiltScale;
        }
        // 3. A raccoon on the ball steers it sideways and turns with it.
        if (carrier)
        {
            Transform cam = Camera.main.transform;
            Vector3 v = (cam.position - cam.TransformPoint(Vector3.left)).normalized;
            rigidbody.AddForce(v * s * kRaccoonSteer, ForceMode.Acceleration);
            carrier.Steer(s);
        }
        // 4. The ground under the ball.
        groundHeight = RaycastUtil.CastDown(transform.position);
        heightAboveGround = transform.position.y - groundHeight;
    }

    void Update()
    {
        // 1. The looping sound for the ball's height, the rolling one as loud as the ball is fast.
        if (Time.timeScale > 0.0f && rollingSoundOn)
        {
            float q = rigidbody.velocity.sqrMagnitude;
            if (heightAboveGround > kAirHeight)
                SwitchLoopSound(airSound);
            else
            {
                SwitchLoopSound(rollSound);
                GameObjects.AudioOf(rollSound).volume = q * 0.01f;
            }
        }
        // 2. The trail's countdown.
        if (trailTimer > 0.0f)
        {
            trailTimer -= Time.deltaTime;
            if (trailTimer <= 0.0f)
                trail.enabled = false;
        }
        // 3. A hidden ball stays where it is held.
        if (hidden)
            transform.position = hiddenPosition;
    }

    // The ground ends a raccoon ride.
    void OnCollisionEnter(Collision collision)
    {
        if (hidden)
            return;
        if (collision.gameObject.layer == kGroundLayer && carrier)
            carrier.StartCoroutine_Auto(carrier.Coroutine1());
    }

    public void SetHidden(bool hide, Vector3 position)
    {
        hidden = hide;
        hiddenPosition = position;
        GameObjects.SetRendererEnabled(this, !hide);
    }

    // ------------------------------------------------------------------------------------------ power-ups

    public void UsePowerUp()
    {
        if (!(Time.timeScale > 0.0f) || !controlsOn)
            return;
        int mode = PlayerData.pickupMode;
        switch (mode)
        {
        case 1: Explode(rigidbody.position); break;
        case 2: StartCoroutine_Auto(Coroutine4(PlayerData.pickupParams[0], PlayerData.pickupParams[1])); break;
        case 3: AttachHoverEffect(PlayerData.pickupParams[0]); break;
        case 4: StartCoroutine_Auto(Coroutine5()); break;
        case 5: StartCoroutine_Auto(Coroutine6()); break;
        }
        if (mode >= 1 && mode <= 5)
            PlayerData.explosionsUsed++;
        PlayerData.ShowPickupImage();
    }

    public void Explode(Vector3 centre)
    {
        Collider[] colliders = Physics.OverlapSphere(centre, explosionRadius);
        GameObject clone = (GameObject)Instantiate(explosionPrefab, transform.position, Quaternion.identity);
        GameObjects.PlaySound(clone.transform);
        foreach (Collider hit in colliders)
        {
            if (!hit || !hit.rigidbody)
                continue;
            hit.rigidbody.AddExplosionForce(explosionForce, centre, explosionRadius, 3.0f);
            PlimboPin pin = (PlimboPin)hit.gameObject.GetComponent(typeof(PlimboPin).Name);
            // A pin without a gate marks no section.
            if (pin && pin.gate)
                PlayerData.MarkEvent(pin.gate.section);
        }
    }

    // Controls come back after a delay.
    public IEnumerator Coroutine1(float delay)
    {
        yield return new WaitForSeconds(delay);
        controlsOn = true;
    }

    // Shrink towards scale m.
    public IEnumerator Coroutine2(float m, float unused)
    {
        float t = 0.0f;
        while (transform.localScale.x > m && !resizeAbort)
        {
            transform.localScale = Vector3.Lerp(transform.localScale, new Vector3(m, m, m), t);
            t += Time.deltaTime / resizeTime;
            yield return null;
        }
    }

    // Grow towards scale m.
    public IEnumerator Coroutine3(float m, float unused)
    {
        float t = 0.0f;
        while (transform.localScale.x < m && !resizeAbort)
        {
            transform.localScale = Vector3.Lerp(transform.localScale, new Vector3(m, m, m), t);
            t += Time.deltaTime / resizeTime;
            yield return null;
        }
    }

    // The size power-up: to factor k for d seconds, then back to 1.
    public IEnumerator Coroutine4(float k, float d)
    {
        StartCoroutine_Auto(k < 1.0f ? Coroutine2(k, 0.0f) : Coroutine3(k, 0.0f));
        yield return new WaitForSeconds(d);
        StartCoroutine_Auto(k < 1.0f ? Coroutine3(1.0f, 0.0f) : Coroutine2(1.0f, 0.0f));
    }

    static Vector3 CameraForward() { return Camera.main.transform.TransformDirection(Vector3.forward); }

    // Forward push along the camera's view.
    public IEnumerator Coroutine5()
    {
        rigidbody.AddForce(CameraForward() * kForwardPush, ForceMode.VelocityChange);
        ShowTrail();
        if (boostSoundPrefab && GameObjects.SoundOn())
            yield return StartCoroutine_Auto(GameObjects.CloneForAWhile(boostSoundPrefab, transform.position, false));
    }

    // Backward push: against the view horizontally, upwards when the camera looks down.
    public IEnumerator Coroutine6()
    {
        Vector3 d = CameraForward();
        d.y = -d.y * 1.5f;
        rigidbody.AddForce(d * kBackwardPush, ForceMode.VelocityChange);
        ShowTrail();
        if (GameObjects.SoundOn())
            yield return StartCoroutine_Auto(GameObjects.CloneForAWhile(boostBackSoundPrefab, transform.position, false));
    }

    // Back to normal size, stopping any running size change.
    public IEnumerator Coroutine7()
    {
        resizeAbort = true;
        float t = 0.0f;
        while (t < 1.0f)
        {
            transform.localScale = Vector3.Lerp(transform.localScale, Vector3.one, t);
            yield return null;
            t += Time.deltaTime;
        }
        transform.localScale = Vector3.one;
        resizeAbort = false;
    }

    // ------------------------------------------------------------------------------------ sounds, effects

    public void SwitchLoopSound(GameAudio next)
    {
        if (next == currentLoop && GameObjects.AudioOf(next).isPlaying)
            return;
        GameAudio old = currentLoop;
        currentLoop = next;
        if (old)
            old.Pause();
        next.Play();
    }

    // Pauses the current loop; with none selected yet, or a loop without a source, there is nothing to
    // pause.
    public void PauseSound(bool pause)
    {
        if (!pause || !currentLoop)
            return;
        AudioSource source = GameObjects.AudioOf(currentLoop);
        if (source)
            source.Pause();
    }

    public void SetSoundFlag(bool silence)
    {
        if (silence)
        {
            if (currentLoop)
                GameObjects.AudioOf(currentLoop).Pause();
            rollingSoundOn = false;
        }
        else
            rollingSoundOn = true;
    }

    public void StopAllSounds()
    {
        GameAudio[] sounds = { soundA, rollSound, soundB, airSound, soundC };
        foreach (GameAudio sound in sounds)
            GameObjects.AudioOf(sound).Stop();
    }

    public void ShowTrail()
    {
        trail.enabled = true;
        trailTimer = trailTime;
    }

    static IEnumerator EmitFor(ParticleEmitter emitter, float seconds)
    {
        emitter.emit = true;
        yield return new WaitForSeconds(seconds);
        emitter.emit = false;
    }

    public IEnumerator Coroutine8(float seconds) { return EmitFor(effectEmitter1, seconds); }
    public IEnumerator Coroutine9(float seconds) { return EmitFor(effectEmitter2, seconds); }

    public void AttachHoverEffect(float duration)
    {
        GameObject holder = (GameObject)Instantiate(hoverPrefab);
        holder.transform.parent = transform;
        holder.transform.localPosition = Vector3.zero;
        ((BallHoverParticle)holder.GetComponent(typeof(BallHoverParticle).Name)).duration = duration;
    }
}
