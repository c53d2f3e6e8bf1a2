// Draws built-in-skin controls at fixed rectangles for the frame tests to read back: a box, a button, a
// label, and a scroll view whose content is far larger than it. Logs the skin's label text colour.
using KreloEngine;

public class GuiDrawing : MonoBehaviour
{
    public static readonly Rect kBox = new Rect(20, 20, 100, 60);
    public static readonly Rect kButton = new Rect(20, 100, 100, 40);
    public static readonly Rect kLabel = new Rect(20, 160, 120, 30);
    public static readonly Rect kScrollView = new Rect(160, 200, 120, 80);

    bool m_Logged;

    void OnGUI()
    {
        if (!m_Logged && Event.current.type == EventType.Repaint)
        {
            m_Logged = true;
            Color c = GUI.skin.label.normal.textColor;
            Debug.Log("skin label " + c.r.ToString("R") + " " + c.g.ToString("R") + " " + c.b.ToString("R") + " " + c.a.ToString("R"));
        }
        GUI.Box(kBox, "");
        GUI.Button(kButton, "");
        GUI.Label(kLabel, "Wg Wg");
        GUI.BeginScrollView(kScrollView, Vector2.zero, new Rect(0, 0, 600, 600));
        GUI.Box(new Rect(-200, -200, 1000, 1000), "");
        GUI.EndScrollView();
    }
}
