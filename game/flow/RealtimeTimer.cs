// A frame limiter: the main thread spends at least 1 / targetRate seconds of real time between this
// component's per-frame and late per-frame calls, busy waiting without yielding. targetRate must be
// positive.
using KreloEngine;

public class RealtimeTimer : MonoBehaviour
{
    public int targetRate = 22;
    public float frameStart;
    public float minFrameTime;
    public float now;

    void Update()
    {
        minFrameTime = 1.0f / targetRate;
        frameStart = Time.realtimeSinceStartup;
    }

    void LateUpdate()
    {
        now = Time.realtimeSinceStartup;
        while (now - frameStart < minFrameTime)
            now = Time.realtimeSinceStartup;
        frameStart = Time.realtimeSinceStartup;
    }
}
