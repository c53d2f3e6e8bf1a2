// The frame limiter under the real clock (the player-run test runs it in a window): with it, every frame
// takes at least 1/22 s of real time.
using KreloEngine;

public class RealtimeChecks : MonoBehaviour
{
    int m_Frame;
    float m_Start;
    RealtimeTimer m_Timer;

    void Start() { m_Timer = (RealtimeTimer)gameObject.AddComponent(typeof(RealtimeTimer)); }

    void Update()
    {
        if (++m_Frame == 3)
            m_Start = Time.realtimeSinceStartup;
        if (m_Frame != 9)
            return;
        GameCheck check = new GameCheck("realtime");
        float took = Time.realtimeSinceStartup - m_Start;
        check.True("six frames held to 1/22 s each", took >= 6.0f / 22.0f, "took " + took);
        check.Near("limiter's frame time", 1.0f / 22.0f, m_Timer.minFrameTime, 1e-6f);
        m_Timer.enabled = false;
        check.Done();
    }
}
