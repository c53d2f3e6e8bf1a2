// Swaps two objects when an object with the ball's tag enters: one is hidden, the other shown, on every
// such entry.
using KreloEngine;

public class TagActivator : MonoBehaviour
{
    public GameObject hideObject;
    public GameObject showObject;

    void OnTriggerEnter(Collider other)
    {
        if (!other.gameObject.CompareTag(GameTexts.TagBall))
            return;
        // Either slot may be empty in the scene: the other still switches.
        if (hideObject)
            hideObject.active = false;
        if (showObject)
            showObject.active = true;
    }
}
