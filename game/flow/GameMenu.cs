// The course scene's screen flow and its drawing: the course stands frozen under the start panel until a
// touch starts play, the menu button pauses it into the pause menu (sound and music switches, resume,
// restart, leave), each prepared next shot waits under the start panel with time frozen, and the end of
// the course counts and stores the result and shows the results or the failure panel. The pace of the
// whole game is the engine's time scale: 0 while a panel waits for the player.
using System.Collections;
using KreloEngine;

public class GameMenu : MonoBehaviour
{
    public GUISkin skin;
    public GameObject musicPrefab;
    public GameObject music;
    public string playerName = GameMenuTexts.playerName;
    public GUIStyle textStyle;
    public Texture panelBackground;
    public Texture pauseTitle;
    public Texture startTitle;
    public Texture finishTitle;
    public Texture failTitle;
    public GameObject finishSoundPrefab;
    public GameObject failSoundPrefab;
    public Texture menuButton;
    public Texture resumeButton;
    public Texture restartButton;
    public Texture quitButton;
    public Texture loadingPicture;
    public int endDelay = 4;
    public int state;
    public int panelWidth = 300;
    public int panelHeight = 250;
    public Rect panelRect;
    public int guiDepth = -900;
    public float buttonScale = 1.2f;
    public Vector2 resumeSize;
    public Vector2 restartSize;
    public Vector2 menuSize;
    public Vector2 quitSize;
    public int buttonSpacing = 45;
    bool backgroundSet;

    public static GameMenu instance;
    public static float playTimeScale = 1.0f;

    // Screen states.
    public const int kWaitingForStart = 0;
    public const int kPlaying = 1;
    public const int kPaused = 2;
    public const int kResults = 3;
    public const int kStopped = 4;
    public const int kNextShot = 5;
    public const int kFailed = 6;
    public const int kLoading = 7;

    void Awake()
    {
        if (!instance)
            instance = this;
        useGUILayout = false;
    }

    void Start()
    {
        // 1. Frozen until the first touch; 2. play at normal speed; 3. the course music.
        state = kWaitingForStart;
        Debug.Log("screen start at frame " + Time.frameCount);
        Time.timeScale = 0.0f;
        playTimeScale = 1.0f;
        if (musicPrefab)
            music = (GameObject)Instantiate(musicPrefab);
        // 4. The panels' background (in the first GUI pass when the built-in skin serves); 5. the pause
        // panel; 6. the buttons' sizes.
        if (skin)
            SetPanelBackground(skin);
        panelRect = new Rect(Screen.width / 2 - panelWidth / 2, Screen.height / 2 - panelHeight / 2, panelWidth, panelHeight);
        resumeSize = ScaledSize(resumeButton);
        restartSize = ScaledSize(restartButton);
        menuSize = ScaledSize(menuButton);
        quitSize = ScaledSize(quitButton);
    }

    Vector2 ScaledSize(Texture picture)
    {
        return picture ? new Vector2(picture.width * buttonScale, picture.height * buttonScale) : Vector2.zero;
    }

    void Update()
    {
        if ((state == kWaitingForStart || state == kNextShot) && iPhoneInput.touchCount > 0)
            StartCoroutine_Auto(Coroutine1());
    }

    void SetState(int next)
    {
        if (next != state)
            Debug.Log("screen " + StateName(next) + " at frame " + Time.frameCount);
        state = next;
    }

    static string StateName(int s)
    {
        switch (s)
        {
        case kWaitingForStart: return "start";
        case kPlaying: return "playing";
        case kPaused: return "paused";
        case kResults: return "results";
        case kStopped: return "stopped";
        case kNextShot: return "next shot";
        case kFailed: return "failed";
        }
        return "loading";
    }

    // ----------------------------------------------------------------------------------------- drawing

    void SetPanelBackground(GUISkin panels)
    {
        panels.box.normal.background = (Texture2D)panelBackground;
        backgroundSet = true;
    }

    void OnGUI()
    {
        // No skin of its own: the built-in skin, the game's.
        GUI.skin = skin;
        if (!backgroundSet)
            SetPanelBackground(GUI.skin);
        GUI.depth = guiDepth;
        switch (state)
        {
        case kWaitingForStart:
        case kNextShot:
            DrawStartPanel();
            break;
        case kPlaying:
            if (GUI.Button(new Rect(8, Screen.height - menuButton.height - 8, menuButton.width + 4, menuButton.height + 4), menuButton))
                Pause();
            break;
        case kPaused:
            DrawPauseMenu();
            break;
        case kResults:
            PlimboBall.instance.PauseSound(true);
            LogResultsShown();
            DrawResults();
            break;
        case kFailed:
            PlimboBall.instance.PauseSound(true);
            DrawFailed();
            break;
        case kLoading:
            GUI.DrawTexture(new Rect(Screen.width / 2 - loadingPicture.width / 2, Screen.height / 2 - loadingPicture.height / 2,
                                     loadingPicture.width, loadingPicture.height), loadingPicture);
            break;
        }
    }

    bool resultsLogged;

    void LogResultsShown()
    {
        if (resultsLogged || Event.current.type != EventType.Repaint)
            return;
        resultsLogged = true;
        Debug.Log("results shown at frame " + Time.frameCount);
    }

    // The box over the panel and its title picture at the top.
    void DrawPanelFrame(Rect p, Texture title)
    {
        textStyle.alignment = TextAnchor.UpperCenter;
        GuiText.Box(p);
        GUI.Label(new Rect(p.x + p.width / 2 - title.width / 2, p.y + 10, p.width, p.height), title);
    }

    void DrawStartPanel()
    {
        Rect p = new Rect(Screen.width / 2 - panelWidth / 2, Screen.height / 2 - panelHeight / 4, panelWidth, panelHeight / 2);
        DrawPanelFrame(p, startTitle);
        Rect r = new Rect(p.x, p.y + 50, p.width - 20, p.height);
        if (GameManager.GetInstance().playMode == 1)
        {
            GuiText.Label(r, GameMenuTexts.timeModeHint, textStyle);
            r.y += 35;
        }
        else
            r.y += 10;
        GuiText.Label(r, GameMenuTexts.startPrompt, textStyle);
    }

    // A picture button centred on x at y.
    static bool CentredButton(Texture picture, Vector2 size, float x, float y)
    {
        return GUI.Button(new Rect(x - size.x / 2, y, size.x, size.y), picture);
    }

    void DrawPauseMenu()
    {
        // 1. The panel.
        panelRect = new Rect(Screen.width / 2 - panelWidth / 2, Screen.height / 2 - panelHeight / 2, panelWidth, panelHeight);
        Rect p = panelRect;
        DrawPanelFrame(p, pauseTitle);
        GameManager settings = GameManager.GetInstance();
        // 2. The sound switch; 3. the music switch, each inside the panel and as high as its line.
        Rect r = new Rect(p.x + 40, p.y + 50, p.width - 80, 25);
        // The settings object obeys a change at once.
        settings.SetSoundOn(GuiText.Toggle(r, settings.GetSoundOn(), GameMenuTexts.soundLabel));
        r.y += 30;
        settings.SetMusicOn(GuiText.Toggle(r, settings.GetMusicOn(), GameMenuTexts.musicLabel));
        // 4. to 7. Resume, restart and leave.
        r.y += 30;
        float c = p.x + p.width / 2;
        if (CentredButton(resumeButton, resumeSize, c, r.y))
            Resume();
        r.y += buttonSpacing;
        if (CentredButton(restartButton, restartSize, c, r.y))
            Restart();
        r.y += buttonSpacing;
        if (CentredButton(quitButton, quitSize, c, r.y))
            Leave();
    }

    // The results and failure panels' frame, a line of text and the restart and back-to-menu buttons.
    void DrawEndPanel(Texture title, string text, float buttonsGap)
    {
        panelRect = new Rect(Screen.width / 2 - panelWidth / 2, Screen.height / 2 - (panelHeight - 30) / 2, panelWidth, panelHeight - 30);
        Rect p = panelRect;
        DrawPanelFrame(p, title);
        Rect r = new Rect(p.x, p.y + 50, p.width, 20);
        GuiText.Label(r, text, textStyle);
        r.y += buttonsGap;
        float c = p.x + p.width / 2;
        if (CentredButton(restartButton, restartSize, c, r.y))
            Restart();
        r.y += buttonSpacing;
        if (CentredButton(menuButton, menuSize, c, r.y))
            Leave();
    }

    void DrawResults()
    {
        string text;
        if (GameManager.GetInstance().playMode == 1)
            text = GameMenuTexts.timeCaption + GameManager.FormatTime(Time.timeSinceLevelLoad) + GameMenuTexts.creditSeparator +
                   GameManager.FormatTime(PlayerData.timeCredit) + GameMenuTexts.finalSeparator + GameManager.FormatTime(FinalTime());
        else
            text = GameMenuTexts.scoreCaption + PlayerData.score;
        DrawEndPanel(finishTitle, text, 20);
    }

    void DrawFailed() { DrawEndPanel(failTitle, GameMenuTexts.failText, 30); }

    // ----------------------------------------------------------------------------------------- actions

    // The menu button: everything stops under the pause menu.
    public void Pause()
    {
        PersistentMusic.PlayIfAllowed();
        Time.timeScale = 0.0f;
        SetState(kPaused);
        PlimboBall.instance.PauseSound(true);
        if (music)
            GameObjects.AudioOf(music.transform).Pause();
        iPhoneSettings.screenCanDarken = true;
    }

    void Resume()
    {
        PersistentMusic.PlayIfAllowed();
        if (music && GameManager.GetInstance().GetMusicOn())
            GameObjects.AudioOf(music.transform).Play();
        Time.timeScale = playTimeScale;
        iPhoneSettings.screenCanDarken = false;
        SetState(kPlaying);
    }

    // The course again: the one the menu chose, or the one loaded when the course was started directly.
    void Restart()
    {
        PersistentMusic.PlayIfAllowed();
        string sceneName = GameManager.GetInstance().sceneName;
        LoadScene(sceneName != "" ? sceneName : Application.loadedLevelName);
    }

    void Leave()
    {
        PersistentMusic.PlayIfAllowed();
        LoadScene(GameTexts.SceneMainMenu);
    }

    // The score display lets its picture go, the loading picture shows, and the scene loads on a later frame.
    public void LoadScene(string sceneName)
    {
        if (ScreenTextureEffect.instance)
            ScreenTextureEffect.instance.ReleaseTexture();
        SetState(kLoading);
        Application.LoadLevel(sceneName);
    }

    public float FinalTime() { return Time.timeSinceLevelLoad - PlayerData.timeCredit; }

    public void StopRun()
    {
        PlayerData.shownScore = PlayerData.score;
        Time.timeScale = 0.0f;
        SetState(kStopped);
    }

    // ------------------------------------------------------------------------------------------ coroutines

    // Start of play, one step a frame.
    public IEnumerator Coroutine1()
    {
        PlimboBall ball = PlimboBall.instance;
        ball.controlsOn = true;
        PlayerData.ballWaiting = false;
        ball.SetHidden(false, Vector3.zero);
        yield return null;
        Time.timeScale = playTimeScale;
        SetState(kPlaying);
        yield return null;
        SmoothFollow.instance.hold = false;
        SmoothFollow.instance.ResetState();
        if (music && GameManager.GetInstance().GetMusicOn())
            GameObjects.AudioOf(music.transform).Play();
        iPhoneSettings.screenCanDarken = false;
        yield return null;
    }

    // A one-shot sound object at the ball.
    public IEnumerator Coroutine2(GameObject template)
    {
        if (template && GameObjects.SoundOn())
            yield return StartCoroutine_Auto(GameObjects.CloneForAWhile(template, PlimboBall.instance.transform.position, false));
    }

    // The end of the course: the result counted and stored.
    public IEnumerator Coroutine3()
    {
        // 1. The last tallies settle.
        yield return new WaitForSeconds(endDelay);
        // 2. Everything stops.
        if (music)
            GameObjects.AudioOf(music.transform).Stop();
        PlimboBall.instance.StopAllSounds();
        PlayerData.shownScore = PlayerData.score;
        // The shot curtain, faded in when the last shot ended, does not cover the result.
        if (Camera.main)
            Camera.main.SendMessage(GameTexts.MessageCourseEnded, null, SendMessageOptions.DontRequireReceiver);
        Time.timeScale = 0.0f;
        SetState(kResults);
        // 3. The result of the course, by play mode.
        GameManager settings = GameManager.GetInstance();
        int n = settings.PlayedCourse();
        if (settings.playMode == 1)
        {
            if (!PlayerData.EverySetHit())
            {
                StartCoroutine_Auto(Coroutine2(failSoundPrefab));
                SetState(kFailed);
                Debug.Log("course " + n + " failed: a section without a knocked pin");
            }
            else
            {
                StartCoroutine_Auto(Coroutine2(finishSoundPrefab));
                int hundredths = (int)Mathf.Round(FinalTime() * 100.0f);
                PlayerData.SubmitResult(playerName, GameManager.timeBase - hundredths, n + 100);
                settings.SaveBest(n, FinalTime(), true);
                StartCoroutine_Auto(LogWhenStored("course " + n + " result: time " + GameManager.FormatTime(FinalTime())));
            }
        }
        else
        {
            StartCoroutine_Auto(Coroutine2(finishSoundPrefab));
            PlayerData.SubmitResult(playerName, PlayerData.score, n);
            settings.SaveBest(n, PlayerData.score, false);
            StartCoroutine_Auto(LogWhenStored("course " + n + " result: score " + PlayerData.score));
        }
        settings.MarkCourseDone(n);
        // 4. A new best goes out to the high-score service at once.
        NetHighScore.SendPending(null, new int[] { n, n + 100 });
    }

    // A result's line is logged the frame after it is stored: the engine writes this frame's stored changes
    // to disk at its end, so the log never shows a result that a kill could still lose.
    IEnumerator LogWhenStored(string line)
    {
        yield return null;
        Debug.Log(line);
    }

    // The wait before the next shot: frozen until a touch. Only play gives way to it: the results (their
    // end delay may run out in the same frame) and the failure panel stay.
    public IEnumerator Coroutine4()
    {
        yield return new WaitForSeconds(0.5f);
        if (state != kPlaying)
            yield break;
        PlimboBall.instance.SetSoundFlag(false);
        Time.timeScale = 0.0f;
        SetState(kNextShot);
    }
}
