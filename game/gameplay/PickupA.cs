// A power-up pickup: the ball stores power-up 1, an explosion at the ball, until the player releases it.
using KreloEngine;

public class PickupA : ObjectBase
{
    void OnTriggerEnter(Collider other) { TakePowerUp(other, 1, new float[0]); }
}
