// The course scene's screen flow: the course stands frozen until a touch starts play, each prepared next
// shot waits for a touch with time frozen, and the end of the course counts and stores the result, hands
// it to the high-score service and shows it with a button back to the main menu. The HUD draws the other
// panels and buttons of these states.
using System.Collections;
using KreloEngine;

public class GameMenu : MonoBehaviour
{
    public GameObject musicPrefab;
    public GameObject music;
    public string playerName = GameTexts.PlayerName;
    public GameObject finishSoundPrefab;
    public GameObject failSoundPrefab;
    public int endDelay = 4;
    public int state;

    public static GameMenu instance;
    public static float playTimeScale = 1.0f;

    // Screen states.
    public const int kWaitingForStart = 0;
    public const int kPlaying = 1;
    public const int kResults = 3;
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
        Time.timeScale = 0.0f;
        playTimeScale = 1.0f;
        if (musicPrefab)
            music = (GameObject)Instantiate(musicPrefab);
    }

    void Update()
    {
        if ((state == kWaitingForStart || state == kNextShot) && iPhoneInput.touchCount > 0)
            StartCoroutine_Auto(Coroutine1());
    }

    public void LoadScene(string scene)
    {
        state = kLoading;
        Application.LoadLevel(scene);
    }

    bool resultsLogged;

    // The results (or failure) panel's way back to the main menu.
    void OnGUI()
    {
        if (state != kResults && state != kFailed)
            return;
        if (!resultsLogged && Event.current.type == EventType.Repaint)
        {
            resultsLogged = true;
            Debug.Log("results shown at frame " + Time.frameCount);
        }
        Rect panel = new Rect(Screen.width / 2 - 150, Screen.height / 2 - 125, 300, 250);
        GUI.Box(panel, "");
        string caption = state == kFailed ? "" : GameManager.GetInstance().playMode == 1
            ? GameManager.FormatTime(FinalTime()) : PlayerData.score.ToString();
        GUI.Label(new Rect(panel.x, panel.y + 50, panel.width, 20), caption);
        if (GUI.Button(new Rect(panel.x + 100, panel.y + 170, 100, 40), GameTexts.MenuResultsBack))
        {
            PersistentMusic.PlayIfAllowed();
            LoadScene(GameTexts.SceneMainMenu);
        }
    }

    public float FinalTime() { return Time.timeSinceLevelLoad - PlayerData.timeCredit; }

    // Start of play, one step a frame.
    public IEnumerator Coroutine1()
    {
        PlimboBall ball = PlimboBall.instance;
        ball.controlsOn = true;
        PlayerData.ballWaiting = false;
        ball.SetHidden(false, Vector3.zero);
        yield return null;
        Time.timeScale = playTimeScale;
        state = kPlaying;
        yield return null;
        SmoothFollow.instance.hold = false;
        SmoothFollow.instance.ResetState();
        if (music && GameManager.GetInstance().GetMusicOn())
            GameObjects.AudioOf(music.transform).Play();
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
        Time.timeScale = 0.0f;
        state = kResults;
        // 3. The result of the course, by play mode.
        GameManager settings = GameManager.GetInstance();
        int n = settings.GetSavedInt();
        if (settings.playMode == 1)
        {
            if (!PlayerData.EverySetHit())
            {
                StartCoroutine_Auto(Coroutine2(failSoundPrefab));
                state = kFailed;
                Debug.Log("course " + n + " failed: a section without a knocked pin");
            }
            else
            {
                StartCoroutine_Auto(Coroutine2(finishSoundPrefab));
                int hundredths = (int)Mathf.Round(FinalTime() * 100.0f);
                PlayerData.SubmitResult(playerName, GameManager.timeBase - hundredths, n + 100);
                settings.SaveBest(n, FinalTime(), true);
                Debug.Log("course " + n + " result: time " + GameManager.FormatTime(FinalTime()));
            }
        }
        else
        {
            StartCoroutine_Auto(Coroutine2(finishSoundPrefab));
            PlayerData.SubmitResult(playerName, PlayerData.score, n);
            settings.SaveBest(n, PlayerData.score, false);
            Debug.Log("course " + n + " result: score " + PlayerData.score);
        }
        settings.MarkCourseDone(n);
        // 4. A new best goes out to the high-score service at once.
        NetHighScore.SendPending(null, new int[] { n, n + 100 });
    }

    // The wait before the next shot: frozen until a touch.
    public IEnumerator Coroutine4()
    {
        yield return new WaitForSeconds(0.5f);
        PlimboBall.instance.SetSoundFlag(false);
        Time.timeScale = 0.0f;
        state = kNextShot;
    }
}
