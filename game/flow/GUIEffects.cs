// A piece of immediate-mode GUI's opacity and position: the opacity fades in or out by frame time on
// every GUI pass that draws it (between Begin and End), the position slides from where it is to a
// target in a coroutine of the owner's choice.
using System.Collections;
using KreloEngine;

public class GUIEffects
{
    public float alpha;
    public float direction = 1.0f;
    public float fadeSpeed = 0.5f;
    public int depth;
    public int savedDepth;
    public float savedAlpha;
    public float x;
    public float y;
    public Vector3 slideFrom;
    public Vector3 slideTo;
    public float slideSpeed = 1.0f;

    // Advances the fade by one frame and applies it, with the effect's depth, to the GUI calls that follow.
    public void Begin()
    {
        savedAlpha = GUI.color.a;
        savedDepth = GUI.depth;
        GUI.depth = depth;
        alpha = Mathf.Clamp01(alpha + direction * Time.deltaTime * fadeSpeed);
        SetAlpha(alpha);
    }

    // Puts back the GUI colour's alpha and the depth that Begin found.
    public void End()
    {
        GUI.depth = savedDepth;
        SetAlpha(savedAlpha);
    }

    static void SetAlpha(float a)
    {
        Color c = GUI.color;
        c.a = a;
        GUI.color = c;
    }

    public void FadeIn(float speed)
    {
        fadeSpeed = speed;
        direction = 1.0f;
    }

    public void FadeOut(float speed)
    {
        fadeSpeed = speed;
        direction = -1.0f;
    }

    public void SetPosition(int px, int py)
    {
        x = px;
        y = py;
        slideFrom = new Vector3(px, py, 0);
        slideTo = slideFrom;
    }

    // The slide reads its points and speed from the effect at every step, so a newer slide redirects it.
    public IEnumerator SlideTo(int px, int py, float speed)
    {
        slideFrom = new Vector3(x, y, 0);
        slideTo = new Vector3(px, py, 0);
        slideSpeed = speed;
        float t = 0.0f;
        while (t <= 1.0f)
        {
            Vector3 p = Vector3.Lerp(slideFrom, slideTo, t);
            x = p.x;
            y = p.y;
            yield return null;
            t += Time.deltaTime * slideSpeed;
        }
        x = slideTo.x;
        y = slideTo.y;
    }

    public int GetX() { return Truncate(x); }
    public int GetY() { return Truncate(y); }

    // Toward zero through a 64-bit integer (overflow throws), its low 32 bits.
    public static int Truncate(float value) { return unchecked((int)checked((long)value)); }
}
