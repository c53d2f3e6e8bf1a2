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
