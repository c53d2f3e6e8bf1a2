// The ball's behaviour: reports when it starts, then its frame count once a second.
using KreloEngine;

public class BallHeartbeat : MonoBehaviour
{
    int m_Frames;

    void Start() { Debug.Log(name + ": started"); }

    void Update()
    {
        if (m_Frames % 60 == 0)
            Debug.Log(name + ": update, frame " + m_Frames);
        m_Frames++;
    }
}
