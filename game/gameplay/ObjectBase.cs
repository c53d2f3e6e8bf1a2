// Base of the course's pickups and scripted objects: switched off while the camera is far from where it
// started, collected once, and spawning effect objects at its own place or at the ball's. The taking of
// stored power-ups and of timed handicaps is shared here by the pickups built on it.
using System.Collections;
using KreloEngine;

public class ObjectBase : MonoBehaviour
{
    public PickupC group;
    public Object effectPrefab;
    public Object ballEffectPrefab;
    public bool watching = true;
    public float activeDistance = 100.0f;
    public float checkInterval = 3.0f;
    public float activeDistanceSq;
    public bool collected;
    public int staggerFrames;
    public Vector3 homePosition;

    public static int staggerCounter;
    const int kStaggerSlots = 15;

    void Awake() { activeDistanceSq = activeDistance * activeDistance; }

    void Start()
    {
        staggerFrames = staggerCounter;
        staggerCounter = (staggerCounter + 1) % kStaggerSlots;
        homePosition = transform.position;
        StartCoroutine_Auto(DistanceLoop());
    }

    IEnumerator DistanceLoop()
    {
        while (watching)
        {
            // Without a main camera there is nothing to measure from.
            Camera view = Camera.main;
            if (!view)
            {
                yield return new WaitForSeconds(checkInterval);
                continue;
            }
            bool near = !((view.transform.position - homePosition).sqrMagnitude > activeDistanceSq);
            enabled = near;
            SetRenderersEnabled(near);
            SetBehavioursEnabled(near);
            SetKinematic(!near);
            if (staggerFrames > 0)
            {
                yield return staggerFrames;
                staggerFrames = 0;
            }
            yield return new WaitForSeconds(checkInterval);
        }
    }

    public void SetRenderersEnabled(bool on)
    {
        foreach (Component c in GetComponentsInChildren(typeof(Renderer)))
            ((Renderer)c).enabled = on;
    }

    public void SetKinematic(bool on)
    {
        foreach (Component c in GetComponentsInChildren(typeof(Rigidbody)))
            ((Rigidbody)c).isKinematic = on;
    }

    // Far objects keep their sounds off.
    public void SetBehavioursEnabled(bool on)
    {
        foreach (Component c in GetComponentsInChildren(typeof(AudioSource)))
            ((AudioSource)c).enabled = on;
    }

    public void SpawnEffect()
    {
        if (!effectPrefab)
            return;
        // A game object template is kept inactive in the scene: its copy plays.
        GameObject copy = Instantiate(effectPrefab, transform.position, Quaternion.identity) as GameObject;
        if (copy)
            copy.SetActiveRecursively(true);
    }

    public void SpawnEffectAt(Vector3 position)
    {
        if (ballEffectPrefab)
            Instantiate(ballEffectPrefab, position, Quaternion.identity);
    }

    // The first entry of the ball collects the object; any other entry changes nothing.
    protected bool Collect(Collider other)
    {
        if (collected || !GameObjects.IsBall(other))
            return false;
        collected = true;
        return true;
    }

    // The object stops watching and hides; it goes after its sound, and this script at once.
    protected void Retire()
    {
        watching = false;
        GameObjects.SetRendererEnabled(this, false);
        Destroy(gameObject, GameObjects.kCloneLife);
        Destroy(this);
    }

    // A stored power-up taken by the ball: the run state holds it until the player releases it.
    protected void TakePowerUp(Collider other, int mode, float[] parameters)
    {
        if (!Collect(other))
            return;
        PlayerData.SetPickupMode(mode, parameters);
        SpawnEffectAt(other.gameObject.transform.position);
        SpawnEffect();
        GameObjects.PlaySound(this);
        Retire();
        Debug.Log("power-up " + mode + " taken");
    }

    // A timed handicap, once collected: its sound and effect now, then its timer (on the ball) with this
    // object's renderer and collider gone.
    protected void RunHandicap(Object pickupEffect, IEnumerator timer)
    {
        GameObjects.PlaySound(this);
        if (pickupEffect)
            Instantiate(pickupEffect);
        watching = false;
        GameObjects.SetRendererEnabled(this, false);
        // The timer runs on the ball, which stays active: a section switched off mid-timer cannot end it
        // with the handicap still on.
        PlimboBall.instance.StartCoroutine_Auto(timer);
        Destroy(collider);
    }
}
