// The main menu's scene behaviour: draws the whole menu with the immediate-mode GUI in screen pixels
// and drives the course carousel. Screens: 0 main (with the intro overlay on the first start), 1 the
// course panel with its tables and mode buttons, 2 info, 3 scrolling text, 4 settings with the reset
// question. Every button goes through OnButton; fades and slides through five GUIEffects.
using System.Collections;
using KreloEngine;

public class MainMenu : MonoBehaviour
{
    public GUISkin skin;
    public Texture scoreTitle;
    public Texture timeTitle;
    public GUIStyle textStyle;
    public GUIStyle scrollStyle;
    public GUIStyle courseNameStyle;
    public HighScoreView scoreTable;
    public HighScoreView timeTable;
    public string[] courseScenes;
    public string[] courseNames;
    public GUIStyle previousStyle;
    public GUIStyle nextStyle;
    public Texture lockedPicture;
    public Texture unlockedPicture;
    public GameObject unlockDisplay;
    public Texture2D boxBackground;
    public Texture loadingPicture;
    public Texture infoTitle;
    public Texture scrollTitle;
    public Texture settingsTitle;
    public Carousel carousel;
    public GUIEffects panelSlide;
    public GUIEffects mainFade;
    public GUIEffects dialogSlide;
    public GUIEffects panelFade;
    public Texture playButton;
    public Texture settingsButton;
    public Texture scrollButton;
    public Texture infoButton;
    public Texture backButton;
    public Texture scoreModeButton;
    public Texture timeModeButton;
    public Texture localTablePicture;
    public Texture onlineTablePicture;
    // The table choice's two pictures, filled each pass into one kept array.
    readonly Texture[] tablePictures = new Texture[2];
    public GUIStyle tableChoiceStyle;
    public Texture introPicture;
    public GUIEffects introFade;
    public bool allCoursesDone;
    public int state;
    public int courseIndex;
    public int chosenMode;
    public int dialogWidth = 380;
    public int dialogHeight = 300;
    public int tableChoice;
    public bool introShowing;
    public bool confirmReset;
    public int scrollOffset;
    public int scrollLimit = 360;
    public bool dragging;
    public int dragFinger = -1;
    public float scrollFade;
    public float scrollSpeed;

    // Screen states.
    public const int kMain = 0;
    public const int kCoursePanel = 1;
    public const int kInfo = 2;
    public const int kScrollText = 3;
    public const int kSettings = 4;

    // Button actions.
    const int kOpenPanel = 0, kOpenSettings = 1, kOpenScroll = 2, kOpenInfo = 3, kScoreMode = 4, kLoadScore = 5,
              kTimeMode = 6, kLoadTime = 7, kNext = 11, kPrevious = 12, kClosePanel = 13, kCloseDialog = 14;

    int lastLoggedState = -1;

    void Awake() { useGUILayout = false; }

    void Start()
    {
        // 1. Assets of the previous scene go; 2. the five effects.
        Application.GarbageCollectUnusedAssets();
        panelSlide = new GUIEffects();
        mainFade = new GUIEffects();
        dialogSlide = new GUIEffects();
        panelFade = new GUIEffects();
        introFade = new GUIEffects();
        // 3. The main screen, no intro yet.
        iPhoneSettings.screenCanDarken = true;
        state = kMain;
        introFade.alpha = 0.0f;
        introShowing = false;
        // 4. The intro only on the first start since launch (the settings object survives loads).
        bool bringHome = true;
        if (GameManager.instance == null)
        {
            bringHome = false;
            StartCoroutine_Auto(ShowIntro());
        }
        // 5. Settings and the stored volume; 6. time runs; 7. the stored course.
        GameManager.GetInstance().GetVolume();
        Time.timeScale = 1.0f;
        courseIndex = GameManager.GetInstance().GetSavedInt() - 1;
        // 8. The carousel shows that course.
        if (bringHome && carousel)
        {
            carousel.StartCoroutine_Auto(carousel.BringAllHome(courseIndex));
            carousel.SnapTo(courseIndex);
        }
        // 9. Effects shown at once; 10. the skin's box background; 11. the main screen fades in.
        panelSlide.alpha = 1.0f;
        dialogSlide.alpha = 1.0f;
        panelFade.alpha = 1.0f;
        ApplyBoxBackground();
        mainFade.FadeIn(2.0f);
        // 12. Course 10's lock.
        ShowUnlockState();
    }

    public void ShowUnlockState()
    {
        allCoursesDone = GameManager.GetInstance().AllCoursesDone();
        if (unlockDisplay)
            ((Renderer)unlockDisplay.GetComponent(typeof(Renderer))).material.mainTexture = allCoursesDone ? unlockedPicture : lockedPicture;
    }

    void ApplyBoxBackground()
    {
        if (skin && boxBackground)
            skin.box.normal.background = boxBackground;
    }

    void OnGUI()
    {
        // A scene that gives no skin of its own gets the built-in one: the game's skin.
        if (!skin)
        {
            GUI.skin = null;
            skin = GUI.skin;
            ApplyBoxBackground();
        }
        GUI.skin = skin;
        if (Event.current.type == EventType.Repaint && state != lastLoggedState)
        {
            lastLoggedState = state;
            Debug.Log("menu screen " + state + " at frame " + Time.frameCount);
        }
        switch (state)
        {
            case kMain:
                DrawMainScreen();
                if (introShowing)
                    DrawIntro();
                break;
            case kCoursePanel: DrawCoursePanel(); break;
            case kInfo: DrawInfo(); break;
            case kScrollText: DrawScrollText(); break;
            case kSettings: DrawSettings(); break;
        }
    }

    void DrawIntro()
    {
        int w = Screen.width, h = Screen.height;
        introFade.Begin();
        GUI.DrawTexture(new Rect(w / 2 - introPicture.width / 2, h / 2 - introPicture.height / 2, introPicture.width, introPicture.height),
                        introPicture);
        introFade.End();
        if (introFade.alpha == 0.0f)
        {
            introShowing = false;
            Debug.Log("menu intro over at frame " + Time.frameCount);
        }
        if (TouchArea.IsTouched(new Rect(0, 0, w, h)))
            DismissIntro();
    }

    static Rect Own(int x, int y, Texture picture) { return new Rect(x, y, picture.width, picture.height); }

    public void DrawMainScreen()
    {
        int w = Screen.width, h = Screen.height;
        mainFade.Begin();
        // 1. Play; 2. the arrows and the course's name between them.
        int pw = playButton.width, ph = playButton.height;
        OnButton(GUI.Button(Own(w / 2 - pw / 2, 170, playButton), playButton), kOpenPanel, courseIndex);
        int r = 170 + ph;
        Texture previous = previousStyle.normal.background;
        OnButton(GUI.Button(new Rect(w / 2 - pw / 2 - previous.width - 20, r, previous.width, previous.height), "", previousStyle),
                 kPrevious, 0);
        // The name on a plate of the skin's box as wide as the play button, readable over the light
        // ground and the carousel alike.
        GuiText.Box(new Rect(w / 2 - pw / 2, r, pw, previous.height));
        GuiText.Label(new Rect(w / 2, r, 0, 0), At(courseNames, courseIndex), courseNameStyle);
        Texture next = nextStyle.normal.background;
        OnButton(GUI.Button(new Rect(w / 2 + pw / 2 + 20, r, next.width, next.height), "", nextStyle), kNext, 0);
        // 3. The bottom row.
        int b = h - infoButton.height - 10;
        OnButton(GUI.Button(Own(10, b, infoButton), infoButton), kOpenInfo, 0);
        OnButton(GUI.Button(Own(w / 2 - settingsButton.width / 2, b, settingsButton), settingsButton), kOpenSettings, 0);
        OnButton(GUI.Button(Own(w - scrollButton.width - 10, b, scrollButton), scrollButton), kOpenScroll, 0);
        mainFade.End();
    }

    // The script language's indexing: a negative index counts from the end.
    static string At(string[] texts, int index) { return texts[index < 0 ? texts.Length + index : index]; }

    public void DrawCoursePanel()
    {
        int w = Screen.width, h = Screen.height;
        int px = panelSlide.GetX(), py = panelSlide.GetY();
        // 1. The sliding group; 2. its box.
        panelSlide.Begin();
        GUI.BeginGroup(new Rect(px, py, w, h));
        GuiText.Box(new Rect(2, 55, w - 4, 190));
        // 3. The count-down to loading: the loading picture fades in as the contents fade out.
        if (chosenMode != 0)
        {
            Color c = GUI.color;
            float remembered = c.a;
            c.a = 1.0f - panelFade.alpha;
            GUI.color = c;
            GUI.DrawTexture(new Rect(w / 2 - loadingPicture.width / 2, h / 2 - loadingPicture.height / 2, loadingPicture.width,
                                     loadingPicture.height), loadingPicture);
            if (panelFade.alpha == 0.0f)
                OnButton(true, chosenMode == 2 ? kLoadTime : kLoadScore, courseIndex);
            c = GUI.color;
            c.a = remembered;
            GUI.color = c;
        }
        // 4. The score and the time panels.
        panelFade.Begin();
        DrawModePanel(120, scoreTitle, scoreTable, scoreModeButton, kScoreMode);
        DrawModePanel(300, timeTitle, timeTable, timeModeButton, kTimeMode);
        // 5. Local or online tables.
        int old = tableChoice;
        Rect grid = new Rect(10, 70, onlineTablePicture.width + 8, 2 * onlineTablePicture.height + 20);
        tablePictures[0] = localTablePicture;
        tablePictures[1] = onlineTablePicture;
        tableChoice = GUI.SelectionGrid(grid, tableChoice, tablePictures, 1, tableChoiceStyle);
        if (tableChoice != old)
        {
            PersistentMusic.PlayIfAllowed();
            RefreshTables();
        }
        // 6. Back (placed by the panel's position twice, as inside the group).
        OnButton(GUI.Button(Own(px + 8, py + h - backButton.height - 4, backButton), backButton), kClosePanel, 0);
        // 7. Close in reverse.
        panelFade.End();
        GUI.EndGroup();
        panelSlide.End();
    }

    void DrawModePanel(int x, Texture title, HighScoreView table, Texture button, int action)
    {
        int h = Screen.height;
        GuiText.Box(new Rect(x, 10, 170, 300));
        GUI.Label(Own(x + 85 - title.width / 2, 25, title), title);
        // The table's ten rows and its footer, one line of the built-in font each, above the mode button.
        GUI.BeginGroup(new Rect(x + 5, 25 + title.height + 5, 160, 270));
        if (table)
            table.Draw();
        GUI.EndGroup();
        OnButton(GUI.Button(Own(x + 85 - button.width / 2, h - button.height - 12, button), button), action, courseIndex);
    }

    public void RefreshTables()
    {
        bool online = tableChoice == 1;
        int course = GameManager.GetInstance().GetSavedInt();
        if (scoreTable)
            scoreTable.Show(course, online);
        if (timeTable)
            timeTable.Show(course + 100, online);
    }

    // The frame of screens 2 to 4: box, group, title, contents, back button.
    delegate void Contents(int titleHeight);

    void DrawDialog(Texture title, int backMargin, Contents contents)
    {
        Rect p = new Rect(dialogSlide.GetX(), dialogSlide.GetY(), dialogWidth, dialogHeight);
        GuiText.Box(p);
        GUI.BeginGroup(p);
        GUI.Label(Own(380 / 2 - title.width / 2, 10, title), title);
        contents(title.height);
        OnButton(GUI.Button(Own(380 / 2 - backButton.width / 2, 300 - backButton.height - backMargin, backButton), backButton),
                 kCloseDialog, 0);
        GUI.EndGroup();
    }

    public void DrawInfo()
    {
        DrawDialog(infoTitle, 12, th => GuiText.Label(new Rect(10, 10 + th + 10, 360, 300), MainMenuTexts.infoText, textStyle));
    }

    public void DrawScrollText()
    {
        DrawDialog(scrollTitle, 12, th =>
        {
            GUI.BeginGroup(new Rect(10, 10 + th + 5, 360, 211));
            GuiText.ScrollingLabel(new Rect(0, -scrollOffset, 360, 560), MainMenuTexts.scrollText, scrollStyle);
            GUI.EndGroup();
        });
    }

    public void DrawSettings()
    {
        DrawDialog(settingsTitle, 10, th =>
        {
            GameManager settings = GameManager.GetInstance();
            // 1. Sound and 2. music, stored on every pass; the settings object obeys a change at once.
            settings.SetSoundOn(GuiText.Toggle(new Rect(60, 60, 120, 25), settings.GetSoundOn(), MainMenuTexts.soundLabel));
            settings.SetMusicOn(GuiText.Toggle(new Rect(60, 90, 120, 25), settings.GetMusicOn(), MainMenuTexts.musicLabel));
            // 3. Reset, or its question.
            if (confirmReset)
                DrawResetConfirm();
            else if (GuiText.Button(new Rect(60, 140, 80, 30), MainMenuTexts.resetLabel))
            {
                confirmReset = true;
                PersistentMusic.PlayIfAllowed();
            }
        });
    }

    public void DrawResetConfirm()
    {
        GUI.BeginGroup(new Rect(15, 150, 350, 100));
        GuiText.Box(new Rect(0, 0, 350, 100));
        GuiText.Label(new Rect(15, 10, 320, 60), MainMenuTexts.resetQuestion, textStyle);
        if (GuiText.Button(new Rect(350 / 2 - 70, 60, 60, 25), MainMenuTexts.yesLabel))
        {
            // The whole store goes, the engine's own keys with it; the music follows the switches as they
            // now read (on).
            PlayerPrefs.DeleteAll();
            PersistentMusic.PlayIfAllowed();
            confirmReset = false;
            Debug.Log("menu progress reset");
        }
        if (GuiText.Button(new Rect(350 / 2 + 10, 60, 60, 25), MainMenuTexts.noLabel))
        {
            PersistentMusic.PlayIfAllowed();
            confirmReset = false;
        }
        GUI.EndGroup();
    }

    public void OnButton(bool pressed, int action, int parameter)
    {
        // 1. Dead while unpressed, while the carousel's wave runs and while the intro is up; the main
        //    screen's buttons also while it fades out (a press then is not a new press).
        if (!pressed || (carousel && !carousel.ready) || introShowing)
            return;
        if (IsMainScreenAction(action) && mainFade.direction < 0.0f)
            return;
        bool click = true;
        int old = courseIndex;
        switch (action)
        {
            case kOpenPanel:
                if (courseIndex < GameManager.courseCount && !(parameter == 9 && !allCoursesDone))
                {
                    panelFade.alpha = 1.0f;
                    panelFade.FadeIn(2.0f);
                    mainFade.FadeOut(2.0f);
                    StartCoroutine_Auto(OpenCoursePanel(parameter));
                }
                break;
            case kOpenSettings: StartCoroutine_Auto(OpenDialog(kSettings)); break;
            case kOpenScroll: StartCoroutine_Auto(OpenDialog(kScrollText)); break;
            case kOpenInfo: StartCoroutine_Auto(OpenDialog(kInfo)); break;
            case kScoreMode:
            case kTimeMode:
                chosenMode = action == kScoreMode ? 1 : 2;
                panelFade.FadeOut(2.0f);
                break;
            case kLoadScore:
            case kLoadTime:
                click = false;
                LoadCourse(courseScenes[parameter], action == kLoadScore ? 0 : 1);
                break;
            case kNext:
            case kPrevious:
                if (action == kNext)
                    courseIndex = courseIndex + 1 == GameManager.courseCount ? 0 : courseIndex + 1;
                else
                    courseIndex = courseIndex - 1 < 0 ? GameManager.courseCount - 1 : courseIndex - 1;
                if (courseIndex != old && carousel && !carousel.TurnTo(courseIndex))
                {
                    courseIndex = old;
                    click = false;
                }
                break;
            case kClosePanel: StartCoroutine_Auto(CloseCoursePanel()); break;
            case kCloseDialog: StartCoroutine_Auto(CloseDialog()); break;
        }
        if (click)
            PersistentMusic.PlayIfAllowed();
    }

    static bool IsMainScreenAction(int action)
    {
        return action == kOpenPanel || action == kOpenSettings || action == kOpenScroll || action == kOpenInfo ||
               action == kNext || action == kPrevious;
    }

    // A finger's movement as a scroll step: no more than the whole text, so no fling overflows the offset.
    float ScrollStep(float moved)
    {
        if (float.IsNaN(moved))
            return 0.0f;
        return Mathf.Clamp(moved, -scrollLimit, scrollLimit);
    }

    public void LoadCourse(string scene, int mode)
    {
        GameManager settings = GameManager.GetInstance();
        settings.sceneName = scene;
        settings.playMode = mode;
        Application.LoadLevel(scene);
    }

    public IEnumerator ShowIntro()
    {
        introFade.alpha = 1.0f;
        introShowing = true;
        yield return new WaitForSeconds(3.0f);
        DismissIntro();
    }

    public void DismissIntro()
    {
        if (introFade.direction == -1.0f)
            return;
        introFade.FadeOut(1.0f);
        if (carousel)
        {
            carousel.StartCoroutine_Auto(carousel.BringAllHome(courseIndex));
            carousel.SnapTo(courseIndex);
        }
    }

    public void ReturnToMain()
    {
        mainFade.FadeIn(2.0f);
        if (carousel)
        {
            carousel.StartCoroutine_Auto(carousel.BringAllHome(courseIndex));
            carousel.SnapTo(courseIndex);
        }
        chosenMode = 0;
        state = kMain;
    }

    public IEnumerator OpenCoursePanel(int course)
    {
        // 1. The other items go down to the ring first.
        if (carousel)
        {
            carousel.StartCoroutine_Auto(carousel.SendOthersToRing(courseIndex));
            while (!carousel.ready)
                yield return null;
        }
        // 2. The panel with the local tables of the course, which becomes the stored one.
        tableChoice = 0;
        state = kCoursePanel;
        courseIndex = course;
        GameManager.GetInstance().SetSavedInt(course + 1);
        RefreshTables();
        // 3. It slides up from below the screen; 4. the course's item rises.
        panelSlide.SetPosition(0, Screen.height);
        StartCoroutine_Auto(panelSlide.SlideTo(0, 0, 2.0f));
        yield return new WaitForSeconds(0.2f);
        if (carousel)
            carousel.StartCoroutine_Auto(carousel.MoveItemToRaised(courseIndex));
    }

    public IEnumerator CloseCoursePanel()
    {
        panelSlide.SetPosition(0, 0);
        yield return StartCoroutine(panelSlide.SlideTo(0, Screen.height, 2.0f));
        ReturnToMain();
    }

    int DialogX() { return Screen.width / 2 - 380 / 2; }
    int DialogY() { return Screen.height / 2 - 300 / 2; }

    public IEnumerator OpenDialog(int screen)
    {
        mainFade.FadeOut(2.0f);
        if (carousel)
            StartCoroutine_Auto(carousel.MoveToRaised());
        state = screen;
        dialogSlide.SetPosition(DialogX(), Screen.height);
        yield return StartCoroutine(dialogSlide.SlideTo(DialogX(), DialogY(), 2.0f));
    }

    public IEnumerator CloseDialog()
    {
        dialogSlide.SetPosition(DialogX(), DialogY());
        if (carousel)
            StartCoroutine_Auto(carousel.MoveToStart());
        yield return StartCoroutine(dialogSlide.SlideTo(DialogX(), Screen.height, 2.0f));
        mainFade.FadeIn(2.0f);
        state = kMain;
    }

    void Update()
    {
        if (state != kScrollText)
            return;
        // 1. One finger drags; its movement sets the speed.
        for (int i = 0; i < iPhoneInput.touchCount; i++)
        {
            iPhoneTouch touch = iPhoneInput.GetTouch(i);
            switch (touch.phase)
            {
                case iPhoneTouchPhase.Began:
                    if (!dragging)
                    {
                        dragging = true;
                        dragFinger = touch.fingerId;
                    }
                    break;
                case iPhoneTouchPhase.Moved:
                    if (dragging && touch.fingerId == dragFinger)
                    {
                        scrollSpeed = ScrollStep(touch.deltaPosition.y);
                        scrollFade = 0.0f;
                    }
                    break;
                case iPhoneTouchPhase.Ended:
                case iPhoneTouchPhase.Canceled:
                    if (dragging && touch.fingerId == dragFinger)
                    {
                        dragging = false;
                        dragFinger = -1;
                    }
                    break;
            }
        }
        // 2. Clamped first, 3. then the decaying step, 4. which decays over half a second.
        if (scrollOffset < 0)
            scrollOffset = 0;
        else if (scrollOffset > scrollLimit)
            scrollOffset = scrollLimit;
        scrollOffset = GUIEffects.Truncate(scrollOffset + Mathf.Lerp(scrollSpeed, 0.0f, scrollFade));
        scrollFade += 2.0f * Time.deltaTime;
    }
}
