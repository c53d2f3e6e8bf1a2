// A power-up pickup: the ball stores power-up 3, the hover effect for duration seconds.
using KreloEngine;

public class PickupE : ObjectBase
{
    public float duration = 5.0f;

    void OnTriggerEnter(Collider other) { TakePowerUp(other, 3, new float[] { duration, 0.0f }); }
}
