// The launcher of a shot. This holds the aim values that a launcher set's saved pose carries from shot to
// shot; catching, aiming and firing the ball come with the launcher's behaviour.
using KreloEngine;

public class Cannon : MonoBehaviour
{
    public float yawRange = 30.0f;
    public float pitchRange = 45.0f;
    public float cameraYawFactor = 1.0f;
}
