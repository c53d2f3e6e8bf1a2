// The demo's frame-rate readout: counts frames over half a second of game time and shows the rate on
// the object's GUIText. Game time follows the frame clock, so a headless run (exactly 1/60 s a frame)
// always reads 60 and a windowed run shows the rate it draws at.
using System;
using KreloEngine;

public class DemoFrameRate : MonoBehaviour
{
    const float kInterval = 0.5f; // seconds of game time between readings
    GUIText m_Text;
    float m_Elapsed;
    int m_Frames;

    void Start()
    {
        m_Text = (GUIText)GetComponent(typeof(GUIText));
        if (m_Text != null)
            m_Text.text = "FPS --";
    }

    void Update()
    {
        m_Elapsed += Time.deltaTime;
        m_Frames++;
        if (m_Elapsed < kInterval || m_Text == null)
            return;
        m_Text.text = "FPS " + ((int)Math.Round(m_Frames / m_Elapsed)).ToString();
        m_Elapsed = 0;
        m_Frames = 0;
    }
}
