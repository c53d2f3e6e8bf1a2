// The hover power-up's plane: follows its target like a GroundMover, at a height that can rise in from
// the ground over one second of game time.
using System.Collections;
using KreloEngine;

public class HoverPlane : MonoBehaviour
{
    public Transform target;
    public Vector3 offset;
    public bool snapToGround = true;
    public bool limitHeight;
    public float maxHeight = 20.0f;
    public bool riseIn;
    public float height;

    void Start()
    {
        if (riseIn)
            StartCoroutine(RiseIn());
        else
            height = offset.y;
    }

    IEnumerator RiseIn()
    {
        const float speed = 1.0f;
        for (float t = 0.0f; t <= 1.0f; t += Time.deltaTime * speed)
        {
            height = Mathf.Lerp(0.0f, offset.y, t);
            yield return null;
        }
        height = offset.y;
    }

    void Update() { GroundFollow.Apply(transform, target, offset, height, snapToGround, limitHeight, maxHeight); }
}
