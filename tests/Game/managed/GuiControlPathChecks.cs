// The managed GUI's less common controls under scripted touches and keys: a password field, a repeat
// button held across frames, a selection grid, a scrollbar's arrow buttons, scroll-to requests, buttons
// under the pivot transforms of the GUI matrix and buttons placed by a real layout pass. The player-run
// test gives the input script; the checks run at checkAtFrame.
using System.Collections.Generic;
using System.Reflection;
using KreloEngine;

public class GuiControlPathChecks : MonoBehaviour
{
    public int checkAtFrame = 90;
    // Frame from which one scripted key reaches the password field per repaint
    public int keysFrom = 10;
    // Frames of the repaint that asks the scroll view for two rectangles, and of the readout after it
    public int scrollToAt = 60;

    static readonly Rect kRepeat = new Rect(10, 50, 100, 30);
    static readonly Rect kScrollbar = new Rect(10, 170, 200, 15);
    static readonly Rect kScrollView = new Rect(10, 200, 150, 100);
    static readonly Rect kScrollContent = new Rect(0, 0, 300, 400);
    const float kArrowWidth = 20;

    int m_Frame;
    string m_Password = "pw";
    string m_MaskedInEditor;
    readonly string[] m_Keys = { "a", "b", "backspace", "c" };
    int m_NextKey;
    // One mark per frame from frame 18: 'T' the repeat button answered true in the repaint, 'h' held
    // but false, '.' not held; 'U' appended when the release answered true
    string m_RepeatTrace = "";
    int m_Grid;
    float m_Bar;
    List<string> m_BarSteps = new List<string>();
    Vector2 m_Scroll, m_ScrollAfterRequest = new Vector2(-1, -1), m_UnionInView;
    int m_ScaledClicks, m_RotatedClicks;
    int m_LayoutClicksA, m_LayoutClicksB;
    Rect m_LayoutB;
    GUIStyle m_LayoutStyle, m_Space;

    void Start()
    {
        m_LayoutStyle = new GUIStyle();
        m_LayoutStyle.margin.left = m_LayoutStyle.margin.right = m_LayoutStyle.margin.top = m_LayoutStyle.margin.bottom = 4;
        m_LayoutStyle.stretchWidth = false;
        m_Space = new GUIStyle();
        m_Space.stretchWidth = false;
    }

    void Update() { m_Frame++; }

    void OnGUI()
    {
        Event real = Event.current;
        Event scripted = null;
        if (real.type == EventType.Repaint && m_Frame >= keysFrom && m_NextKey < m_Keys.Length)
            scripted = Event.KeyboardEvent(m_Keys[m_NextKey++]);
        if (scripted != null)
            Event.current = scripted;
        Controls();
        Event.current = real;
    }

    void Controls()
    {
        bool repaint = Event.current.type == EventType.Repaint;
        m_Password = GUI.PasswordField(new Rect(10, 10, 200, 24), m_Password, '*');
        TextEditor editor = (TextEditor)GUIUtility.QueryStateObject(typeof(TextEditor), GUIUtility.keyboardControl);
        if (editor != null && repaint)
            m_MaskedInEditor = editor.content.text;

        EventType type = Event.current.type;
        bool repeat = GUI.RepeatButton(kRepeat, "Hold");
        if (m_Frame >= 18 && m_Frame < 30)
        {
            if (repaint)
                m_RepeatTrace += repeat ? "T" : GUIUtility.hotControl != 0 ? "h" : ".";
            else if (repeat && type == EventType.MouseUp)
                m_RepeatTrace += "U";
        }

        m_Grid = GUI.SelectionGrid(new Rect(10, 90, 200, 60), m_Grid, new string[] { "a", "b", "c", "d" }, 2);

        Scrollbar();
        ScrollView();
        Pivots();
        LaidOut();
    }

    // The built-in skin's scrollbar arrows are zero wide; this bar gives them a width for its own call.
    void Scrollbar()
    {
        GUIStyle left = GUI.skin.horizontalScrollbarLeftButton, right = GUI.skin.horizontalScrollbarRightButton;
        float leftWidth = left.fixedWidth, rightWidth = right.fixedWidth;
        SetFixedWidth(left, kArrowWidth);
        SetFixedWidth(right, kArrowWidth);
        bool wasChanged = GUI.changed;
        GUI.changed = false;
        float bar = GUI.HorizontalScrollbar(kScrollbar, m_Bar, 20, 0, 100);
        if (bar != m_Bar || GUI.changed)
            m_BarSteps.Add(bar + (GUI.changed ? "c" : ""));
        m_Bar = bar;
        GUI.changed = wasChanged || GUI.changed;
        SetFixedWidth(left, leftWidth);
        SetFixedWidth(right, rightWidth);
    }

    // Scripts read a style's fixed width only; the skin's loader sets the field.
    static void SetFixedWidth(GUIStyle style, float width)
    {
        typeof(GUIStyle).GetField("m_FixedWidth", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(style, width);
    }

    void ScrollView()
    {
        m_Scroll = GUI.BeginScrollView(kScrollView, m_Scroll, kScrollContent);
        GUI.Label(new Rect(0, 0, 300, 20), "Top");
        if (m_Frame == scrollToAt && Event.current.type == EventType.Repaint)
        {
            GUI.ScrollTo(new Rect(0, 300, 50, 20));
            GUI.ScrollTo(new Rect(200, 310, 20, 20));
        }
        GUI.EndScrollView();
        if (m_Frame == scrollToAt + 2 && Event.current.type == EventType.Repaint)
        {
            m_ScrollAfterRequest = m_Scroll;
            // The union (0, 300)-(220, 330) brought into the area inside the skin's scrollbars
            GUIStyle h = GUI.skin.horizontalScrollbar, v = GUI.skin.verticalScrollbar;
            float visibleWidth = kScrollView.width - v.fixedWidth + v.margin.left;
            float visibleHeight = kScrollView.height - h.fixedHeight + h.margin.top;
            m_UnionInView = new Vector2(220 - visibleWidth, 330 - visibleHeight);
        }
    }

    // A button scaled 2x about its centre and one turned half a turn about (100, 400).
    void Pivots()
    {
        Matrix4x4 kept = GUI.matrix;
        GUIUtility.ScaleAroundPivot(new Vector2(2, 2), new Vector2(220, 330));
        if (GUI.Button(new Rect(200, 320, 40, 20), "Big"))
            m_ScaledClicks++;
        GUI.matrix = kept;
        GUIUtility.RotateAroundPivot(180, new Vector2(100, 400));
        if (GUI.Button(new Rect(20, 330, 60, 30), "Turned"))
            m_RotatedClicks += m_Frame > 71 ? 1 : 100;
        GUI.matrix = kept;
    }

    // Two buttons placed by the script's layout pass below a 360-unit space: the layout event adds the
    // entries, the pass lays them out at its end, and the events after it use the rectangles.
    void LaidOut()
    {
        GUILayoutGroup top = GUILayoutUtility.s_TopLevel;
        if (Event.current.type == EventType.Layout)
        {
            top.entries.Add(new GUILayoutEntry(0, 0, 360, 360, m_Space));
            top.entries.Add(new GUILayoutEntry(60, 60, 30, 30, m_LayoutStyle));
            top.entries.Add(new GUILayoutEntry(60, 60, 30, 30, m_LayoutStyle));
            return;
        }
        if (top.entries.Count != 3)
            return;
        if (GUI.Button(top.entries[1].rect, "A"))
            m_LayoutClicksA++;
        m_LayoutB = top.entries[2].rect;
        if (GUI.Button(m_LayoutB, "B"))
            m_LayoutClicksB++;
    }

    void LateUpdate()
    {
        if (m_Frame != checkAtFrame)
            return;
        GameCheck check = new GameCheck("guipaths");
        check.Equal("password typed", "pwac", m_Password);
        check.Equal("editor holds the mask", "****", m_MaskedInEditor);
        // Touches reach the GUI a frame after their script frame: held inside for frames 21-24, outside
        // for 25-26, inside again for 27-28, released inside in frame 29 (before its repaint)
        check.Equal("repeat button trace", "...TTTThhTTU.", m_RepeatTrace);
        check.Equal("grid cell touched", 3, m_Grid);
        // A step on every repaint held and one on the release: the right arrow held for 3 repaints, then
        // for 10 (clamped at 100 - 20 from the fourth on, still changed), the left one for 1
        check.Equal("scrollbar arrows", "10c 20c 30c 40c 50c 60c 70c 80c 80c 80c 80c 80c 80c 80c 80c 70c 60c",
                    string.Join(" ", m_BarSteps.ToArray()));
        check.Equal("scrolled to the union", m_UnionInView, m_ScrollAfterRequest);
        check.Equal("scaled button", 1, m_ScaledClicks);
        // Clicked where it is turned to, not where it would be unturned (which would count 100)
        check.Equal("turned button", 1, m_RotatedClicks);
        check.Equal("laid-out rectangle", new Rect(4, 398, 60, 30), m_LayoutB);
        check.Equal("laid-out clicks", "0 1", m_LayoutClicksA + " " + m_LayoutClicksB);
        check.Done();
    }
}
