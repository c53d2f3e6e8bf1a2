// A power-up pickup: the ball stores power-up 4, a push along the camera's view, until the player releases it.
using KreloEngine;

public class PickupG : ObjectBase
{
    void OnTriggerEnter(Collider other) { TakePowerUp(other, 4, new float[0]); }
}
