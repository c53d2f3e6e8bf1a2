// Sounds when the ball touches or enters it.
using KreloEngine;

public class ImpactSound : MonoBehaviour
{
    void OnCollisionEnter(Collision collision)
    {
        if (GameObjects.IsBall(collision))
            GameObjects.PlaySound(this);
    }

    void OnTriggerEnter(Collider other)
    {
        if (GameObjects.IsBall(other))
            GameObjects.PlaySound(this);
    }
}
