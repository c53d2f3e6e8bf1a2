// Registers itself as the next shot's ball point and its camera point as the camera's, at set-up. The
// last registrar to start wins.
using KreloEngine;

public class PositionRegistrar : MonoBehaviour
{
    public Component cameraPoint;

    void Start()
    {
        // The run state places the camera at the camera point: a registrar without one leaves both alone.
        if (!cameraPoint)
        {
            Debug.LogError("The position registrar " + name + " has no camera point: nothing is registered");
            return;
        }
        PlayerData.nextBallPoint = transform;
        PlayerData.nextCameraPoint = cameraPoint;
    }
}
