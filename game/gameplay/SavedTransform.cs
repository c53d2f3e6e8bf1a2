// The pose of one launcher set: the set's world position and rotation and its launcher's three aim
// values, saved once and put back onto the fresh launcher set of every shot.
using KreloEngine;

public class SavedTransform
{
    public Vector3 position;
    public Quaternion rotation;
    public float[] launcherValues = new float[3];

    public void Save(GameObject set, Cannon launcher)
    {
        if (launcher == null)
            return;
        position = set.transform.position;
        rotation = set.transform.rotation;
        launcherValues[0] = launcher.yawRange;
        launcherValues[1] = launcher.pitchRange;
        launcherValues[2] = launcher.cameraYawFactor;
    }

    public void Restore(GameObject set, Cannon launcher)
    {
        if (launcher == null)
            return;
        set.transform.position = position;
        set.transform.rotation = rotation;
        launcher.yawRange = launcherValues[0];
        launcher.pitchRange = launcherValues[1];
        launcher.cameraYawFactor = launcherValues[2];
    }
}
