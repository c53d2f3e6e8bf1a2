// Keeps only the two candidates nearest to the main camera active (measured from where they stood at
// set-up), checked every third frame.
using KreloEngine;

public class ChildDistanceActivator : MonoBehaviour
{
    public GameObject[] objects;
    public float[] nearest = new float[2];
    public int[] nearestIndex = new int[2];
    public Vector3[] homes;
    public int frame;

    // Larger than any squared distance in a course.
    const float kFar = (float)1215752191;
    const int kFrameWrap = 999999999;

    void Start()
    {
        if (objects == null)
            objects = new GameObject[0];
        homes = new Vector3[objects.Length];
        // An empty slot keeps a home of its own, unused: it is skipped like a destroyed candidate.
        for (int i = 0; i < objects.Length; i++)
            if (objects[i])
                homes[i] = objects[i].transform.position;
    }

    void Update()
    {
        Camera view = Camera.main;
        if (frame % 3 == 0 && view)
            Choose(view.transform.position);
        frame++;
        if (frame > kFrameWrap)
            frame = 0;
    }

    public void Choose(Vector3 from)
    {
        // 1. The two nearest, offered from the last: of equal distances the higher index stays.
        nearest[0] = nearest[1] = kFar;
        nearestIndex[0] = nearestIndex[1] = 0;
        for (int i = objects.Length - 1; i >= 0; i--)
        {
            if (!objects[i])
                continue;
            NearestPair.Offer(nearest, nearestIndex, (from - homes[i]).sqrMagnitude, i);
        }
        // 2. They are active, with their children; the others are not.
        for (int i = 0; i < objects.Length; i++)
        {
            GameObject candidate = objects[i];
            if (!candidate)
                continue;
            bool keep = i == nearestIndex[0] || i == nearestIndex[1];
            if (keep != candidate.active)
                candidate.SetActiveRecursively(keep);
        }
    }
}
