// The ball's behaviour: reports when it starts, then its frame count every reportEvery frames (a
// field the scene description sets).
using KreloEngine;

public class BallHeartbeat : MonoBehaviour
{
    public int reportEvery = 60;
    int m_Frames;

    void Start() { Debug.Log(name + ": started, reporting every " + reportEvery + " frames"); }

    void Update()
    {
        if (reportEvery > 0 && m_Frames % reportEvery == 0)
            Debug.Log(name + ": update, frame " + m_Frames);
        m_Frames++;
    }
}
