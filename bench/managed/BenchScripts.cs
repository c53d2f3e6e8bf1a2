// Behaviours of the script-host benchmarks.
using KreloEngine;

public class EmptyUpdate : MonoBehaviour
{
    void Update() { }
}

// Eight stored fields of the common kinds.
public class EightFields : MonoBehaviour
{
    public int count = 3;
    public float speed = 1.5f;
    public double precise = 0.25;
    public bool flag = true;
    public string label = "bench label";
    public Vector3 offset;
    public Color tint;
    public int[] numbers = new int[] { 1, 2, 3, 4 };
}

// A coroutine that resumes every frame.
public class YieldEveryFrame : MonoBehaviour
{
    System.Collections.IEnumerator Start()
    {
        while (true)
            yield return null;
    }
}

// Value-type arithmetic in managed code: additions with scalings, and rotations of a vector.
public static class VectorMath
{
    public static Vector3 AddScale(int count)
    {
        Vector3 sum = Vector3.zero, step = new Vector3(0.5f, -0.25f, 1f);
        for (int i = 0; i < count; i++)
            sum = (sum + step) * 0.999f;
        return sum;
    }

    public static Vector3 Rotate(int count)
    {
        Quaternion q = Quaternion.Euler(10f, 20f, 30f);
        Vector3 v = new Vector3(1f, 2f, 3f);
        for (int i = 0; i < count; i++)
            v = q * v;
        return v;
    }
}
