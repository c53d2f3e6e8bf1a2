// The client of the online high-score service: sends a course's pending result signed with a digest,
// then fetches the course's online table as text. A result leaves the pending state only when the
// service acknowledged it or refused it for good (a request error status: 400, 403, 404 …); a failure
// that may pass (no answer in time, a cut connection, a server error, too many requests, a strange
// answer) keeps it for the next attempt.
using System;
using System.Collections;
using System.Globalization;
using KreloEngine;

public class NetHighScore : MonoBehaviour
{
    // Settings (scene data), by default a service on this machine.
    public string sharedText = GameTexts.HighScoreSharedText;
    public string submitAddress = GameTexts.HighScoreSubmitAddress;
    public string tableAddress = GameTexts.HighScoreTableAddress;

    public string tableText = "";
    public bool submitSucceeded;
    // The last submission was refused for good: sending it again would be refused again.
    public bool submitRefused;
    public bool tableDone;
    public bool tableFailed;

    // A request still unanswered after this many seconds fails; a table answer above maxTableBytes too.
    public float timeoutSeconds = 15.0f;
    public int maxTableBytes = 64 * 1024;
    // The acknowledgment of a submission is a word.
    const int kMaxAnswerBytes = 256;
    // Set once a sender made by SendPending has gone through its tables.
    public bool sendingDone;

    // The identifiers of every table: each course's score table and time table.
    public static int[] AllTables()
    {
        int[] tables = new int[2 * GameManager.courseCount];
        for (int course = 1; course <= GameManager.courseCount; course++)
        {
            tables[2 * course - 2] = course;
            tables[2 * course - 1] = course + 100;
        }
        return tables;
    }

    public static string PendingKey(int course) { return course + PrefsKeys.pendingResult; }

    // The settings the last sender of this run was given: a sender given none takes these.
    static string s_SharedText = GameTexts.HighScoreSharedText;
    static string s_SubmitAddress = GameTexts.HighScoreSubmitAddress;
    static string s_TableAddress = GameTexts.HighScoreTableAddress;
    static float s_TimeoutSeconds = 15.0f;

    // Sends the pending results of the given tables from a client of its own that outlives level loads
    // and removes itself once done: the hand-off for a finished course or the game's start. The client
    // takes its settings from the given one; when that is null, from the last one given in this run, or
    // the defaults.
    public static NetHighScore SendPending(NetHighScore settings, int[] tables)
    {
        if (settings != null)
        {
            s_SharedText = settings.sharedText;
            s_SubmitAddress = settings.submitAddress;
            s_TableAddress = settings.tableAddress;
            s_TimeoutSeconds = settings.timeoutSeconds;
        }
        GameObject holder = new GameObject(GameTexts.HighScoreSenderName);
        DontDestroyOnLoad(holder);
        NetHighScore client = (NetHighScore)holder.AddComponent(typeof(NetHighScore));
        client.sharedText = s_SharedText;
        client.submitAddress = s_SubmitAddress;
        client.tableAddress = s_TableAddress;
        client.timeoutSeconds = s_TimeoutSeconds;
        client.StartCoroutine_Auto(client.SubmitPendingThenRemove(tables));
        return client;
    }

    void Start() { tableDone = false; }

    public string DigestInput(string device, int score, int course) { return device + score + course + sharedText; }

    public string SubmissionAddress(string device, int score, int course)
    {
        return submitAddress + GameTexts.HighScoreDeviceLeadIn + WWW.EscapeURL(device) + GameTexts.HighScoreScoreLeadIn + score
               + GameTexts.HighScoreCourseLeadIn + course + GameTexts.HighScoreDigestLeadIn
               + HashUtil.Md5Hex(DigestInput(device, score, course));
    }

    public string TableAddress(int course) { return tableAddress + GameTexts.HighScoreTableLeadIn + course; }

    public IEnumerator SubmitScore(string device, int score, int course)
    {
        WWW www = new WWW(SubmissionAddress(device, score, course));
        yield return StartCoroutine_Auto(Await(www, kMaxAnswerBytes));
        string error = Failure(www, kMaxAnswerBytes);
        if (error == null && www.data.TrimEnd() != GameTexts.HighScoreAccepted)
            error = GameTexts.HighScoreUnexpectedAnswer;
        www.Dispose();
        if (error != null)
            print(GameTexts.HighScoreSubmitError + error);
        submitSucceeded = error == null;
        submitRefused = error != null && IsRefusal(error);
    }

    // Whether a download error is the service's refusal of the request itself (a 4xx status other than
    // a timeout, too early or too many requests), which no later attempt changes.
    public static bool IsRefusal(string error)
    {
        if (!error.StartsWith(GameTexts.HighScoreStatusLeadIn, StringComparison.Ordinal))
            return false;
        int status;
        if (!int.TryParse(error.Substring(GameTexts.HighScoreStatusLeadIn.Length), NumberStyles.None, CultureInfo.InvariantCulture, out status))
            return false;
        return status >= 400 && status < 500 && status != 408 && status != 425 && status != 429;
    }

    public IEnumerator FetchTable(int course)
    {
        tableDone = false;
        tableText = "";
        WWW www = new WWW(TableAddress(course));
        yield return StartCoroutine_Auto(Await(www, maxTableBytes));
        string error = Failure(www, maxTableBytes);
        if (error != null)
        {
            print(GameTexts.HighScoreTableError + error);
            tableFailed = true;
        }
        else
        {
            tableText = www.data;
            tableFailed = false;
        }
        www.Dispose();
        tableDone = true;
    }

    // Waits until the download has finished, its time is up or it has received more than maxBytes: an
    // oversize answer is given up as soon as a frame sees it, not read to its end.
    IEnumerator Await(WWW www, int maxBytes)
    {
        float deadline = Time.realtimeSinceStartup + timeoutSeconds;
        while (!www.isDone && Time.realtimeSinceStartup < deadline && www.bytesReceived <= maxBytes)
            yield return null;
    }

    // Why a finished (or abandoned) download is no answer of the service; null when it is one.
    static string Failure(WWW www, int maxBytes)
    {
        if (www.bytesReceived > maxBytes)
            return GameTexts.HighScoreAnswerTooLarge;
        if (!www.isDone)
            return GameTexts.HighScoreTimedOut;
        if (www.error != null)
            return www.error;
        return null;
    }

    // Sends the course's pending result, if any, and clears it once the service has taken it.
    public IEnumerator SubmitPending(int course)
    {
        int pending = PlayerPrefs.GetInt(PendingKey(course));
        if (pending <= 0)
            yield break;
        yield return StartCoroutine_Auto(SubmitScore(iPhoneSettings.uniqueIdentifier, pending, course));
        // Only the result that was sent is cleared: a newer best stored meanwhile stays pending.
        if ((submitSucceeded || submitRefused) && PlayerPrefs.GetInt(PendingKey(course)) == pending)
        {
            if (submitRefused)
                print(GameTexts.HighScoreDropped + PendingKey(course) + " " + pending);
            PlayerPrefs.SetInt(PendingKey(course), 0);
        }
    }

    public IEnumerator SubmitPendingAndFetch(int course)
    {
        tableDone = false;
        tableText = "";
        yield return StartCoroutine_Auto(SubmitPending(course));
        StartCoroutine_Auto(FetchTable(course));
    }

    IEnumerator SubmitPendingThenRemove(int[] courses)
    {
        for (int i = 0; i < courses.Length; i++)
            yield return StartCoroutine_Auto(SubmitPending(courses[i]));
        sendingDone = true;
        Destroy(gameObject);
    }
}
