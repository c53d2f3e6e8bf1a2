// Draws built-in-skin controls at fixed rectangles for the frame tests to read back: a box, a button, a
// label, a scroll view whose content is far larger than it, and two textures drawn by GUI.DrawTexture
// (a 2:1 red one fitted into a square with blending, a blue-red-red-blue strip cropped into a square
// without). Logs the skin's label text colour.
using KreloEngine;

public class GuiDrawing : MonoBehaviour
{
    public static readonly Rect kBox = new Rect(20, 20, 100, 60);
    public static readonly Rect kButton = new Rect(20, 100, 100, 40);
    public static readonly Rect kLabel = new Rect(20, 160, 120, 30);
    public static readonly Rect kScrollView = new Rect(160, 200, 120, 80);
    public static readonly Rect kFitted = new Rect(180, 20, 100, 100);
    public static readonly Rect kCropped = new Rect(20, 300, 60, 60);

    bool m_Logged;
    Texture2D m_Wide, m_Strip;

    static Texture2D Make(params Color[] texels)
    {
        Texture2D texture = new Texture2D(texels.Length, 1);
        for (int x = 0; x < texels.Length; ++x)
            texture.SetPixel(x, 0, texels[x]);
        texture.Apply();
        return texture;
    }

    void Start()
    {
        Color red = new Color(1, 0, 0, 1), blue = new Color(0, 0, 1, 1);
        m_Wide = Make(red, red);
        m_Strip = Make(blue, red, red, blue);
    }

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
        GUI.DrawTexture(kFitted, m_Wide, ScaleMode.ScaleToFit);
        GUI.DrawTexture(kCropped, m_Strip, ScaleMode.ScaleAndCrop, false);
    }
}
