// A frames-per-second read-out in the object's GUIText: the mean of the per-frame rates, each scaled by
// the time scale, over half a second.
using KreloEngine;

public class FpsDisplay : MonoBehaviour
{
    public float updateInterval = 0.5f;
    public float accumulated;
    public int frames;
    public float timeLeft;

    const string kFormat = "{0:F2} FPS";

    GUIText m_Text;

    void Start()
    {
        GUIText text = m_Text = (GUIText)GetComponent(typeof(GUIText));
        if (!text)
        {
            print("FpsDisplay needs a GUIText component");
            enabled = false;
            return;
        }
        text.material.color = Color.white;
        timeLeft = updateInterval;
    }

    void Update()
    {
        timeLeft -= Time.deltaTime;
        accumulated += Time.timeScale / Time.deltaTime;
        frames++;
        if (timeLeft <= 0.0f)
        {
            m_Text.text = string.Format(kFormat, accumulated / frames);
            timeLeft = updateInterval;
            accumulated = 0.0f;
            frames = 0;
        }
    }
}
