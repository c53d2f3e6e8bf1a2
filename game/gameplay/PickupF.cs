// A power-up pickup: the ball stores power-up 5, a push against the camera's view, until the player releases it.
using KreloEngine;

public class PickupF : ObjectBase
{
    void OnTriggerEnter(Collider other) { TakePowerUp(other, 5, new float[0]); }
}
