// The managed GUI's controls under scripted touches (the simulated mouse) and scripted keys and wheel
// events (made here and handed to one repaint pass each as the current event): a button, a toggle, a
// toolbar, a slider, a scroll view, two windows and a text field. The player-run test gives the input
// script; the checks run at checkAtFrame.
using System.Collections.Generic;
using KreloEngine;

public class GuiInputChecks : MonoBehaviour
{
    public int checkAtFrame = 80;
    // Frame from which one scripted key reaches the text field per frame, and the frame of the wheel
    public int keysFrom = 54;
    public int wheelAt = 35;

    int m_Frame;
    int m_Clicks;
    bool m_Toggle;
    int m_Toolbar;
    float m_Slider = 10;
    List<float> m_SliderValues = new List<float>();
    Vector2 m_Scroll;
    Rect m_Window1 = new Rect(20, 280, 150, 80);
    Rect m_Window2 = new Rect(60, 300, 150, 80);
    List<int> m_WindowPresses = new List<int>();
    string m_Text = "hello";
    int m_FieldCursor = -1, m_FieldSelect = -1;
    GUIStyle m_Track, m_Thumb;
    readonly string[] m_Keys = { "%down", "#left", "#left", "%c", "%down", "%v", "backspace", "x" };
    int m_NextKey;
    bool m_Shortened;
    string m_Edited;

    void Start()
    {
        m_Track = new GUIStyle();
        m_Thumb = new GUIStyle();
    }

    void Update() { m_Frame++; }

    void Window1(int id)
    {
        if (Event.current.type == EventType.MouseDown)
            m_WindowPresses.Add(id);
    }

    void Window2(int id)
    {
        if (Event.current.type == EventType.MouseDown)
            m_WindowPresses.Add(id);
        GUI.DragWindow();
    }

    // The scripted event of this frame's repaint, or null.
    Event Scripted()
    {
        if (m_Frame == wheelAt)
        {
            Event wheel = new Event();
            wheel.type = EventType.ScrollWheel;
            wheel.mousePosition = new Vector2(50, 200);
            wheel.delta = new Vector2(0, 1);
            return wheel;
        }
        if (m_Frame >= keysFrom && m_NextKey < m_Keys.Length)
            return Event.KeyboardEvent(m_Keys[m_NextKey++]);
        return null;
    }

    void OnGUI()
    {
        Event real = Event.current;
        Event scripted = real.type == EventType.Repaint ? Scripted() : null;
        if (scripted != null)
            Event.current = scripted;
        Controls();
        Event.current = real;
    }

    void Controls()
    {
        if (GUI.Button(new Rect(10, 10, 100, 30), "Press"))
            m_Clicks++;
        m_Toggle = GUI.Toggle(new Rect(10, 50, 100, 30), m_Toggle, "Sound");
        m_Toolbar = GUI.Toolbar(new Rect(0, 90, 300, 30), m_Toolbar, new string[] { "Easy", "Normal", "Hard" });
        float slider = GUI.HorizontalSlider(new Rect(10, 130, 212, 20), m_Slider, 0, 100, m_Track, m_Thumb);
        if (slider != m_Slider)
            m_SliderValues.Add(slider);
        m_Slider = slider;
        m_Scroll = GUI.BeginScrollView(new Rect(10, 160, 150, 100), m_Scroll, new Rect(0, 0, 300, 400));
        GUI.Label(new Rect(0, 0, 300, 20), "Inside");
        GUI.EndScrollView();
        m_Window1 = GUI.Window(1, m_Window1, Window1, "One");
        m_Window2 = GUI.Window(2, m_Window2, Window2, "Two");
        // Shortened behind the editor's back once its cursor is at the end
        if (m_NextKey == m_Keys.Length && !m_Shortened && Event.current.type == EventType.Repaint && m_FieldCursor == 7)
        {
            m_Edited = m_Text;
            m_Text = "ab";
            m_Shortened = true;
        }
        m_Text = GUI.TextField(new Rect(10, 440, 200, 24), m_Text);
        TextEditor editor = (TextEditor)GUIUtility.QueryStateObject(typeof(TextEditor), GUIUtility.keyboardControl);
        if (editor != null)
        {
            m_FieldCursor = editor.cursorIndex;
            m_FieldSelect = editor.selectIndex;
        }
    }

    void LateUpdate()
    {
        if (m_Frame != checkAtFrame)
            return;
        GameCheck check = new GameCheck("guiinput");
        check.Equal("button clicked once", 1, m_Clicks);
        check.Equal("toggle on", true, m_Toggle);
        check.Equal("toolbar", 2, m_Toolbar);
        check.Equal("slider jump then drag", "50 60", string.Join(" ", m_SliderValues.ConvertAll(v => v.ToString()).ToArray()));
        check.Equal("wheel scrolled", new Vector2(0, 20), m_Scroll);
        check.Equal("window presses", "1 2 2", string.Join(" ", m_WindowPresses.ConvertAll(v => v.ToString()).ToArray()));
        check.Equal("dragged window", new Rect(70, 310, 150, 80), m_Window2);
        check.Equal("still window", new Rect(20, 280, 150, 80), m_Window1);
        check.Equal("copied", "lo", GUIUtility.systemCopyBuffer);
        check.Equal("edited text", "hellolx", m_Edited);
        check.Equal("shortened text", "ab", m_Text);
        check.Equal("cursor inside the text", "2 2", m_FieldCursor + " " + m_FieldSelect);
        check.Done();
    }
}
