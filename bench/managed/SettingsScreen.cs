// The GUI benchmark's settings screen: one window laid out automatically, holding a scroll view of 20
// controls (labels, buttons, toggles, sliders, toolbars, text fields and a selection grid), drawn with
// the built-in skin every GUI event.
using KreloEngine;

public class SettingsScreen : MonoBehaviour
{
    // OnGUI calls so far (layout and repaint both count)
    public static int passes;

    static readonly string[] s_Quality = { "Low", "Medium", "High" };
    static readonly string[] s_Controls = { "Tilt", "Touch" };
    static readonly string[] s_Courses = { "1", "2", "3", "4", "5", "6" };

    Rect m_Window = new Rect(10, 40, 300, 400);
    Vector2 m_Scroll;
    bool m_Sound = true, m_Music = true, m_Vibrate, m_Hints = true;
    float m_Volume = 0.8f, m_MusicVolume = 0.5f, m_Sensitivity = 1.0f;
    int m_Quality = 1, m_ControlMode, m_Course = 2;
    string m_Name = "Player", m_Server = "127.0.0.1";

    void OnGUI()
    {
        passes++;
        m_Window = GUI.Window(1, m_Window, Settings, "Settings");
    }

    void Settings(int id)
    {
        m_Scroll = GUI.BeginScrollView(new Rect(10, 24, 280, 360), m_Scroll, new Rect(0, 0, 260, 640));
        GUI.Label(new Rect(0, 0, 260, 24), "Audio");
        m_Sound = GUI.Toggle(new Rect(0, 30, 260, 24), m_Sound, "Sound effects");
        m_Volume = GUI.HorizontalSlider(new Rect(0, 60, 260, 20), m_Volume, 0, 1);
        m_Music = GUI.Toggle(new Rect(0, 90, 260, 24), m_Music, "Music");
        m_MusicVolume = GUI.HorizontalSlider(new Rect(0, 120, 260, 20), m_MusicVolume, 0, 1);
        GUI.Label(new Rect(0, 150, 260, 24), "Controls");
        m_ControlMode = GUI.Toolbar(new Rect(0, 180, 260, 30), m_ControlMode, s_Controls);
        m_Sensitivity = GUI.HorizontalSlider(new Rect(0, 220, 260, 20), m_Sensitivity, 0.5f, 2);
        m_Vibrate = GUI.Toggle(new Rect(0, 250, 260, 24), m_Vibrate, "Vibrate");
        GUI.Label(new Rect(0, 280, 260, 24), "Display");
        m_Quality = GUI.Toolbar(new Rect(0, 310, 260, 30), m_Quality, s_Quality);
        m_Hints = GUI.Toggle(new Rect(0, 350, 260, 24), m_Hints, "Hints");
        GUI.Label(new Rect(0, 380, 260, 24), "Online");
        m_Name = GUI.TextField(new Rect(0, 410, 260, 24), m_Name);
        m_Server = GUI.TextField(new Rect(0, 440, 260, 24), m_Server);
        m_Course = GUI.SelectionGrid(new Rect(0, 470, 260, 60), m_Course, s_Courses, 3);
        GUI.Button(new Rect(0, 540, 125, 30), "Reset");
        GUI.Button(new Rect(135, 540, 125, 30), "Apply");
        GUI.Button(new Rect(0, 580, 125, 30), "Scores");
        GUI.Button(new Rect(135, 580, 125, 30), "Back");
        GUI.EndScrollView();
        GUI.DragWindow();
    }
}
