// The touch reader under a scripted drag (the player-run test gives the input script): finger 1 begins,
// finger 2 begins and is ignored, finger 1 drags 15 then (2, 4 down) pixels, rests, ends, and finger 2
// begins again and is followed. Each distinct state of the reader is recorded and compared at the end.
using System.Collections.Generic;
using KreloEngine;

public class TouchChecks : MonoBehaviour
{
    public int checkAtFrame = 40;
    TouchReader m_Reader;
    List<string> m_States = new List<string>();
    List<int> m_Fingers = new List<int>();
    int m_Frame;

    void Awake() { m_Reader = (TouchReader)gameObject.AddComponent(typeof(TouchReader)); }

    void LateUpdate()
    {
        string state = (m_Reader.tracking ? "tracking" : "idle") + " " + m_Reader.x.ToString("0.##") + " " + m_Reader.y.ToString("0.##");
        if (m_States.Count == 0 || m_States[m_States.Count - 1] != state)
        {
            m_States.Add(state);
            m_Fingers.Add(m_Reader.fingerId);
        }
        if (++m_Frame != checkAtFrame)
            return;
        GameCheck check = new GameCheck("touch");
        string[] expected = { "idle 0 0", "tracking 0 0", "tracking 1 0", "tracking 0 0", "tracking 0.2 0.4", "tracking 0 0",
                              "idle 0 0", "tracking 0 0" };
        check.Equal("states", string.Join(", ", expected), string.Join(", ", m_States.ToArray()));
        if (m_Fingers.Count == expected.Length)
        {
            check.Equal("idle finger", -1, m_Fingers[0]);
            check.Equal("ended finger", -1, m_Fingers[6]);
            check.True("first finger followed throughout", m_Fingers[1] == m_Fingers[5] && m_Fingers[1] >= 0, "fingers " + m_Fingers[1] + ", " + m_Fingers[5]);
            check.True("second finger followed after the first", m_Fingers[7] >= 0, "finger " + m_Fingers[7]);
        }
        check.Done();
    }
}
