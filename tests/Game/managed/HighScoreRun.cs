// One showing of a course's online table against a service: stores the scene's pending result (when
// above 0), shows the table through the high-score view and logs what the view got and what is still
// pending, one "highscore ..." line each, then quits. With sendOnly it hands the pending result to a
// sender of its own instead and logs only what is still pending once the sender is done. A later pending result, when set, is stored while
// the submission is on its way, as a new best finished meanwhile would be.
using KreloEngine;

public class HighScoreRun : MonoBehaviour
{
    public string submitAddress;
    public string tableAddress;
    public int course = 3;
    public int pending;
    public int laterPending;
    public string sharedText = "";
    public bool sendOnly;
    public bool timeMode;
    // Seconds of the player's clock, which headless runs move 1/60 s a frame however fast the frames go:
    // a limit meant to be reached must be short, one that must not be reached long.
    public float timeoutSeconds = 120.0f;

    HighScoreView view;
    NetHighScore client;
    NetHighScore sender;
    int frame;
    bool shown;

    void Start()
    {
        if (pending > 0)
            PlayerPrefs.SetInt(NetHighScore.PendingKey(course), pending);
        gameObject.AddComponent(typeof(LevelResults));
        client = (NetHighScore)gameObject.AddComponent(typeof(NetHighScore));
        client.submitAddress = submitAddress;
        client.tableAddress = tableAddress;
        client.timeoutSeconds = timeoutSeconds;
        if (sharedText != "")
            client.sharedText = sharedText;
        view = (HighScoreView)gameObject.AddComponent(typeof(HighScoreView));
        view.timeMode = timeMode;
    }

    void Update()
    {
        frame++;
        if (frame == 2)
        {
            if (sendOnly)
                sender = NetHighScore.SendPending(client, new int[] { course });
            else
                view.Show(course, true);
            return;
        }
        if (frame == 4 && laterPending > 0)
            PlayerPrefs.SetInt(NetHighScore.PendingKey(course), laterPending);
        if (frame < 3 || shown)
            return;
        if (sendOnly)
        {
            if (!sender.sendingDone)
                return;
        }
        else
        {
            view.Refresh();
            if (view.Waiting())
                return;
            Debug.Log("highscore failed " + (view.failed ? 1 : 0));
            Debug.Log("highscore rows " + view.RowsText());
        }
        shown = true;
        Debug.Log("highscore pending " + PlayerPrefs.GetInt(NetHighScore.PendingKey(course)));
        Debug.Log("highscore device " + iPhoneSettings.uniqueIdentifier);
        Application.Quit();
    }
}
