// Lets its particle emitter emit only while the ball rolls on the ground.
using KreloEngine;

public class EmitterToggle : MonoBehaviour
{
    public PlimboBall ball;
    public float threshold = 0.5f;

    void Update() { particleEmitter.emit = ball.heightAboveGround < threshold; }
}
