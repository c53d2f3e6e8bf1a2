// A full-screen image whose opacity fades in or out, in front of every other script's GUI. The opacity
// moves on every GUI call, so a fade takes a fraction of a second when a frame has several GUI events.
// The course's camera messages reach it: a lost shot fades it in, a prepared next shot fades it out, and
// the course's end takes it away at once (time then stands still, and no next shot comes to fade it out).
using KreloEngine;

public class AnimatedGuiImage : MonoBehaviour
{
    public Texture image;
    public int fadeSpeed = 1;
    public int depth = -1000;
    public float alpha = 1.0f;
    public int direction = -1;

    void Start() { alpha = 0.0f; }

    void OnGUI()
    {
        alpha = Mathf.Clamp01(alpha + direction * fadeSpeed * Time.deltaTime);
        Color c = GUI.color;
        c.a = alpha;
        GUI.color = c;
        GUI.depth = depth;
        if (alpha > 0.0f)
            GUI.DrawTexture(new Rect(0, 0, Screen.width, Screen.height), image);
    }

    public void FadeOut() { direction = -1; }
    public void FadeIn() { direction = 1; }
    public void ShowFull() { alpha = 1.0f; }

    void OnShotEnded() { FadeIn(); }
    void OnNextShot() { FadeOut(); }
    void OnCourseEnded()
    {
        direction = -1;
        alpha = 0.0f;
    }
}
