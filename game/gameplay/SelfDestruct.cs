// Removes itself when the ball enters; the object and its other components stay.
using KreloEngine;

public class SelfDestruct : MonoBehaviour
{
    void OnTriggerEnter(Collider other)
    {
        if (GameObjects.IsBall(other))
            Destroy(this);
    }
}
