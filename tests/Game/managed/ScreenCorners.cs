// Marks the corners of the GUI for the frame tests at any surface size: a red block at the GUI's top
// left (kMarker) and a green button at its bottom right (kButtonSize, kMargin from the edges) that logs
// "corner button pressed" when clicked. With landscape set the screen is turned to 480 x 320 first, as
// the game's splash does. Logs the screen's size once, and the frame the run quits at, which it also
// stores (under "corners.quit"): the store is written as the run ends.
using KreloEngine;

public class ScreenCorners : MonoBehaviour
{
    public static readonly Rect kMarker = new Rect(0, 0, 40, 30);
    public const int kButtonSize = 60;
    public const int kMargin = 10;
    public bool landscape;

    Texture2D m_Red, m_Green;
    bool m_Logged;

    static Texture2D Solid(Color colour)
    {
        Texture2D texture = new Texture2D(2, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                texture.SetPixel(x, y, colour);
        texture.Apply();
        return texture;
    }

    void Start()
    {
        if (landscape)
            Screen.SetResolution(480, 320, true);
        m_Red = Solid(new Color(1, 0, 0, 1));
        m_Green = Solid(new Color(0, 1, 0, 1));
    }

    void OnGUI()
    {
        if (!m_Logged && Event.current.type == EventType.Repaint)
        {
            m_Logged = true;
            Debug.Log("corners screen " + Screen.width + "x" + Screen.height);
        }
        GUI.DrawTexture(kMarker, m_Red);
        Rect button = new Rect(Screen.width - kMargin - kButtonSize, Screen.height - kMargin - kButtonSize, kButtonSize, kButtonSize);
        GUI.DrawTexture(button, m_Green);
        if (GUI.Button(button, "", GUIStyle.none))
            Debug.Log("corner button pressed");
    }

    void OnApplicationQuit()
    {
        Debug.Log("corners quit at frame " + Time.frameCount);
        PlayerPrefs.SetInt("corners.quit", Time.frameCount);
    }
}
