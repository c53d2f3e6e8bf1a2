// Of a course's section objects, keeps exactly one active: the nearest to the camera, or the next
// section when it is nearly as near. The choice is made every third frame.
using KreloEngine;

public class DistanceActivator : MonoBehaviour
{
    public GameObject[] targets;
    public Vector3[] targetPositions;
    public float[] bestDistanceSq = new float[2];
    public int[] bestIndex = new int[2];
    public TriggerRelay[] relays;
    public int frameCounter;

    const float kFar = 1215752192.0f;
    const int kCounterLimit = 999999999;

    void Start()
    {
        targetPositions = new Vector3[targets.Length];
        relays = new TriggerRelay[targets.Length];
        for (int i = 0; i < targets.Length; i++)
        {
            targetPositions[i] = targets[i].transform.position;
            relays[i] = (TriggerRelay)targets[i].GetComponent(typeof(TriggerRelay).Name);
        }
    }

    // The index to keep active for a camera at camera, of the targets that are set and alive.
    public int Choose(Vector3 camera)
    {
        bestDistanceSq[0] = bestDistanceSq[1] = kFar;
        bestIndex[0] = bestIndex[1] = 0;
        for (int i = 0; i < targets.Length; i++)
        {
            if (!targets[i])
                continue;
            NearestPair.Offer(bestDistanceSq, bestIndex, (camera - targetPositions[i]).sqrMagnitude, i);
        }
        int chosen = bestIndex[0];
        if (relays[bestIndex[1]].section > relays[bestIndex[0]].section && bestDistanceSq[1] * 0.5f < bestDistanceSq[0])
            chosen = bestIndex[1];
        return chosen;
    }

    void Update()
    {
        if (frameCounter % 3 == 0)
        {
            int chosen = Choose(Camera.main.transform.position);
            for (int i = 0; i < targets.Length; i++)
            {
                GameObject target = targets[i];
                if (!target)
                    continue;
                if (i == chosen && !target.active)
                {
                    target.SetActiveRecursively(true);
                    foreach (Component body in target.GetComponentsInChildren(typeof(Rigidbody)))
                        ((Rigidbody)body).Sleep();
                }
                else if (i != chosen && target.active)
                    target.SetActiveRecursively(false);
            }
        }
        frameCounter++;
        if (frameCounter > kCounterLimit)
            frameCounter = 0;
    }
}
