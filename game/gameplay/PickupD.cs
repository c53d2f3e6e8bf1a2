// A power-up pickup: the ball stores power-up 2, a change of size by sizeFactor for sizeTime seconds.
using KreloEngine;

public class PickupD : ObjectBase
{
    public float sizeFactor = 2.0f;
    public float sizeTime = 1.0f;

    void OnTriggerEnter(Collider other) { TakePowerUp(other, 2, new float[] { sizeFactor, sizeTime, 0.0f }); }
}
