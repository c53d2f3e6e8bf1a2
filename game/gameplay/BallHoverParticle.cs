// The hover power-up's holder, attached to the ball: it spawns a plane that travels under the ball at
// its hover height, and removes the plane and itself after its duration.
using System.Collections;
using KreloEngine;

public class BallHoverParticle : MonoBehaviour
{
    public GameObject planePrefab;
    public HoverPlane plane;
    public float duration = 5.0f;

    void Start()
    {
        // 1. The timer runs from now.
        StartCoroutine_Auto(Coroutine1());
        // 2. The plane, under the current ball.
        GameObject clone = (GameObject)Instantiate(planePrefab);
        plane = (HoverPlane)clone.GetComponent(typeof(HoverPlane).Name);
        plane.target = PlimboBall.instance.gameObject.transform;
        // 3. Its sound.
        GameObjects.PlaySound(this);
    }

    public IEnumerator Coroutine1()
    {
        yield return new WaitForSeconds(duration);
        Destroy(plane.gameObject);
        Destroy(gameObject);
    }
}
