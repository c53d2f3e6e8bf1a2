// Walks the game's screens with the built-in font, in course 1 and then in the main menu (the next
// level), and measures every text they draw with its style's own size calculation: it fits its
// rectangle (wrapped to its width when the style wraps; a zero-size rectangle is a point the text is
// placed at by its alignment), lies on the screen and inside the panel box it starts in (a text that
// scrolls through a smaller view only in its rectangle). Score-mode screens come first: the score
// display turns its style's alignment for the time mode. The behaviour survives the load.
using System.Collections.Generic;
using KreloEngine;

public class ScreenTextChecks : MonoBehaviour
{
    // Frames each screen is shown before its texts are measured, and for an online table the most
    // frames to wait for its answer.
    public int settleFrames = 4;
    public int answerFrames = 600;

    GameCheck m_Check = new GameCheck("screentexts");
    List<Rect> m_Boxes = new List<Rect>();
    int m_BoxesFrame = -1, m_Step, m_StepFrame, m_Frame, m_Texts;
    string m_Screen;
    bool m_Measure, m_Loaded;

    void Awake()
    {
        DontDestroyOnLoad(gameObject);
        GuiText.drawn = Drawn;
    }

    void OnLevelWasLoaded(int level) { m_Loaded = true; }

    // The text's drawn extent in its rectangle, by the style's size calculation and alignment.
    static Rect Extent(Rect r, GUIContent content, GUIStyle style)
    {
        float w, h;
        if (style.wordWrap && r.width > 0)
        {
            w = r.width;
            h = style.CalcHeight(content, r.width);
        }
        else
        {
            Vector2 size = style.CalcSize(content);
            w = size.x;
            h = size.y;
        }
        int a = (int)style.alignment, column = a % 3, row = a / 3;
        float x = column == 0 ? r.x : column == 1 ? r.x + (r.width - w) / 2 : r.x + r.width - w;
        float y = row == 0 ? r.y : row == 1 ? r.y + (r.height - h) / 2 : r.y + r.height - h;
        return new Rect(x, y, w, h);
    }

    static bool Within(Rect inner, Rect outer)
    {
        const float slack = 0.5f;
        return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.xMax <= outer.xMax + slack &&
               inner.yMax <= outer.yMax + slack;
    }

    void Drawn(Rect r, string text, GUIStyle style, bool scrolls)
    {
        if (m_BoxesFrame != Time.frameCount)
        {
            m_Boxes.Clear();
            m_BoxesFrame = Time.frameCount;
        }
        if (text == null)
        {
            m_Boxes.Add(r);
            return;
        }
        if (!m_Measure || text == "")
            return;
        m_Texts++;
        GUIContent content = new GUIContent(text);
        Rect extent = Extent(r, content, style);
        string name = m_Screen + " '" + text + "'";
        string detail = "drawn " + extent + " in " + r;
        if (r.width > 0 || r.height > 0)
        {
            m_Check.True(name + " fits its rectangle", Within(extent, r), detail);
            if (style.wordWrap)
            {
                float shortest, longest;
                style.CalcMinMaxWidth(content, out shortest, out longest);
                m_Check.True(name + " has no word wider than its rectangle", shortest <= r.width + 0.5f, shortest + " wide in " + r);
            }
        }
        if (scrolls)
            return;
        m_Check.True(name + " lies on the screen", Within(extent, new Rect(0, 0, Screen.width, Screen.height)), detail);
        // Its panel: the last box drawn under its start (a panel drawn over a larger one is the inner).
        for (int i = m_Boxes.Count - 1; i >= 0; i--)
            if (m_Boxes[i].Contains(new Vector2(extent.x, extent.y)))
            {
                m_Check.True(name + " stays in its panel", Within(extent, m_Boxes[i]), detail + ", panel " + m_Boxes[i]);
                break;
            }
    }

    // The screen of this step: shown, then measured in one repaint after settleFrames.
    bool Show(string screen)
    {
        if (m_Frame - m_StepFrame < settleFrames)
        {
            m_Screen = screen;
            return false;
        }
        m_Measure = m_Frame - m_StepFrame == settleFrames;
        if (m_Measure)
            return false;
        m_Step++;
        m_StepFrame = m_Frame;
        return true;
    }

    void Next()
    {
        m_Step++;
        m_StepFrame = m_Frame;
    }

    void Update()
    {
        m_Frame++;
        m_Measure = false;
        if (m_Step < 20)
            Course();
        else
            Menu();
    }

    void Course()
    {
        GameMenu menu = GameMenu.instance;
        GameManager settings = GameManager.GetInstance();
        switch (m_Step)
        {
        case 0:
            if (m_Frame < 3)
                return;
            settings.playMode = 0;
            Next();
            break;
        case 1: Show("start panel"); break;
        case 2:
            menu.Pause();
            Next();
            break;
        case 3: Show("pause menu"); break;
        case 4:
            PlayerData.score = PlayerData.shownScore = 123456;
            menu.state = GameMenu.kResults;
            Next();
            break;
        case 5: Show("results"); break;
        case 6:
            menu.state = GameMenu.kPlaying;
            Time.timeScale = 0.0f;
            Next();
            break;
        case 7: Show("score display"); break;
        case 8:
            settings.playMode = 1;
            menu.state = GameMenu.kWaitingForStart;
            Next();
            break;
        case 9: Show("start panel, time mode"); break;
        case 10:
            menu.state = GameMenu.kResults;
            Next();
            break;
        case 11: Show("results, time mode"); break;
        case 12:
            menu.state = GameMenu.kFailed;
            Next();
            break;
        case 13: Show("failure panel"); break;
        case 14:
            menu.state = GameMenu.kPlaying;
            Next();
            break;
        case 15: Show("score display, time mode"); break;
        case 16:
            // Own bests for the menu's tables, then the menu.
            settings.SaveBest(1, 64300, false);
            settings.SaveBest(1, 75.5f, true);
            Application.LoadLevel(GameTexts.SceneMainMenu);
            m_Step = 20;
            m_StepFrame = m_Frame;
            break;
        }
    }

    static MainMenu TheMenu() { return (MainMenu)FindObjectOfType(typeof(MainMenu)); }

    void OpenDialog(MainMenu menu, int state)
    {
        menu.dialogSlide.SetPosition(Screen.width / 2 - menu.dialogWidth / 2, Screen.height / 2 - menu.dialogHeight / 2);
        menu.state = state;
        Next();
    }

    void Menu()
    {
        MainMenu menu = TheMenu();
        if (!m_Loaded || !menu)
            return;
        switch (m_Step)
        {
        case 20:
            if (m_Frame - m_StepFrame < 30)
                return;
            menu.state = MainMenu.kMain;
            Next();
            break;
        case 21: Show("main screen"); break;
        case 22:
            menu.panelSlide.SetPosition(0, 0);
            menu.tableChoice = 0;
            menu.state = MainMenu.kCoursePanel;
            menu.RefreshTables();
            Next();
            break;
        case 23: Show("local tables"); break;
        case 24:
            menu.tableChoice = 1;
            menu.RefreshTables();
            Next();
            break;
        case 25: Show("online tables waiting"); break;
        case 26:
            // The answer (a refused connection) comes on the download's thread.
            if (!menu.scoreTable.parsed && m_Frame - m_StepFrame < answerFrames)
                return;
            m_Check.True("online table answered", menu.scoreTable.parsed && menu.scoreTable.failed, "no failure shown");
            Next();
            break;
        case 27: Show("online tables failed"); break;
        case 28: OpenDialog(menu, MainMenu.kInfo); break;
        case 29: Show("info"); break;
        case 30: OpenDialog(menu, MainMenu.kScrollText); break;
        case 31: Show("credits"); break;
        case 32: OpenDialog(menu, MainMenu.kSettings); break;
        case 33: Show("settings"); break;
        case 34:
            menu.confirmReset = true;
            Next();
            break;
        case 35: Show("reset question"); break;
        case 36:
            m_Check.True("texts measured", m_Texts > 30, m_Texts + " texts");
            m_Check.Done();
            GuiText.drawn = null;
            Next();
            break;
        }
    }
}
