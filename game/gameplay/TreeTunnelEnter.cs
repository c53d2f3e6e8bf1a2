// A tunnel that carries the ball through: the carrier's animation holds the ride, the ball follows the
// carrier without controls until the animation ends, and the camera may watch a target meanwhile. The
// tunnel's sound pauses with the game. Released, the ball rolls on and the script removes itself.
using System.Collections;
using KreloEngine;

public class TreeTunnelEnter : MonoBehaviour
{
    public Component carrier;
    public GameObject ballObject;
    public PlimboBall ball;
    public SmoothFollow follow;
    public Component cameraTarget;
    public bool inTunnel;
    public bool wasPaused = true;

    const float kCameraWatch = 1.5f;

    void OnTriggerEnter(Collider other)
    {
        // A ride runs once: the ball entering again while carried changes nothing.
        if (inTunnel || !GameObjects.IsBall(other))
            return;
        // Without a carrier and its animation there is no ride: the ball rolls on.
        Animation ride = carrier ? carrier.animation : null;
        if (!ride)
        {
            Debug.LogError("The tunnel " + name + " has no carrier with an animation: the ball is not carried");
            return;
        }
        // 1. Who rides, and the camera's part.
        ballObject = other.gameObject;
        ball = PlimboBall.instance;
        StartCoroutine_Auto(Coroutine1());
        // 2. The ball held by the carrier, without controls, back at its normal size and silent.
        ball.rigidbody.isKinematic = true;
        ball.controlsOn = false;
        ball.StartCoroutine_Auto(ball.Coroutine7());
        ball.SetSoundFlag(true);
        // 3. The ride and its sound.
        ride.Play();
        inTunnel = true;
        GameObjects.PlaySound(this);
    }

    void Update()
    {
        if (!ballObject)
            return;
        if (inTunnel)
        {
            // The ball where the carrier is; released when the ride is over.
            ball.rigidbody.transform.position = carrier.transform.position;
            if (!carrier.animation.isPlaying)
                Release();
        }
        // The tunnel's sound follows the pause.
        bool paused = PlayerData.IsPaused();
        if (paused != wasPaused)
        {
            AudioSource source = GameObjects.AudioOf(this);
            if (source && paused)
                source.Pause();
            else if (!paused)
                GameObjects.PlaySound(this);
        }
        wasPaused = paused;
    }

    void Release()
    {
        inTunnel = false;
        ball.controlsOn = true;
        ball.rigidbody.isKinematic = false;
        // The camera's watch may have found no follower.
        if (cameraTarget && follow)
            follow.anchor = null;
        AudioSource source = GameObjects.AudioOf(this);
        if (source)
            source.Stop();
        ball.SetSoundFlag(false);
        Debug.Log("tunnel " + name + " released the ball");
        Destroy(this);
    }

    // The camera watches the target for a while, when the tunnel has one and the camera a follower.
    public IEnumerator Coroutine1()
    {
        Camera view = Camera.main;
        if (!cameraTarget || !view)
            yield break;
        follow = (SmoothFollow)view.GetComponent(typeof(SmoothFollow));
        if (!follow)
            yield break;
        follow.anchor = cameraTarget.transform;
        yield return new WaitForSeconds(kCameraWatch);
        follow.anchor = null;
    }
}
