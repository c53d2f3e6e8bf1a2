// The game's settings object: created on first use, kept across level loads, it requests the screen
// resolution, carries the chosen course and play mode from the menu into the course, and reads and
// writes the switches, the current course, the best values and the done marks in the preference store.
using System;
using System.Globalization;
using KreloEngine;

public class GameManager : MonoBehaviour
{
    public string sceneName = "";
    public int playMode;

    public static GameManager instance;
    public static int timeBase = 1000000;
    public static int courseCount = 10;
    public static bool landscape = true;
    public static int screenWidth;
    public static int screenHeight;

    static GameManager() { GameCulture.Use(); }

    public static GameManager GetInstance()
    {
        if (instance == null)
        {
            GameObject holder = new GameObject(GameTexts.GameManagerName);
            holder.AddComponent(GameTexts.GameManagerName);
            instance = (GameManager)holder.GetComponent(GameTexts.GameManagerName);
        }
        return instance;
    }

    void Start()
    {
        DontDestroyOnLoad(this);
        screenWidth = landscape ? 480 : 320;
        screenHeight = landscape ? 320 : 480;
        Screen.SetResolution(screenWidth, screenHeight, true);
    }

    static bool ReadSwitch(string key) { return !PlayerPrefs.HasKey(key) || PlayerPrefs.GetInt(key) == 1; }

    public bool GetSoundOn() { return ReadSwitch(PrefsKeys.soundOn); }
    public bool GetMusicOn() { return ReadSwitch(PrefsKeys.musicOn); }

    // The screens store the switches on every pass; a change is obeyed at once, wherever it is made.
    public void SetSoundOn(bool on)
    {
        bool was = GetSoundOn();
        PlayerPrefs.SetInt(PrefsKeys.soundOn, on ? 1 : 0);
        if (was && !on)
            GameAudio.StopEffects();
        if (was != on)
            PersistentMusic.PlayIfAllowed();
    }

    public void SetMusicOn(bool on)
    {
        bool was = GetMusicOn();
        PlayerPrefs.SetInt(PrefsKeys.musicOn, on ? 1 : 0);
        if (was != on)
            PersistentMusic.PlayIfAllowed();
    }

    public float GetVolume()
    {
        if (PlayerPrefs.HasKey(PrefsKeys.volume))
            AudioListener.volume = PlayerPrefs.GetFloat(PrefsKeys.volume);
        return AudioListener.volume;
    }

    public void SetVolume(float volume)
    {
        PlayerPrefs.SetFloat(PrefsKeys.volume, volume);
        AudioListener.volume = volume;
    }

    public void SetSavedInt(int course) { PlayerPrefs.SetInt(PrefsKeys.courseNumber, course); }

    // The current course, always a valid course number: missing or 0 (and anything below 1) reads 1,
    // anything above the last course reads the last course.
    public int GetSavedInt()
    {
        int course = PlayerPrefs.GetInt(PrefsKeys.courseNumber);
        if (course < 1)
            return 1;
        return course > courseCount ? courseCount : course;
    }

    // The course being played: a course scene's own number (its name is the course prefix followed by
    // the number), so that a course loaded without the menu files its results as its own; any other
    // scene's is the current course number.
    public int PlayedCourse()
    {
        string scene = Application.loadedLevelName;
        string prefix = GameTexts.SceneCoursePrefix;
        int course;
        if (scene.StartsWith(prefix, StringComparison.Ordinal) &&
            int.TryParse(scene.Substring(prefix.Length), NumberStyles.None, CultureInfo.InvariantCulture, out course) && course >= 1 &&
            course <= courseCount)
            return course;
        return GetSavedInt();
    }

    public void SaveBest(int course, float value, bool time)
    {
        if (time)
        {
            int hundredths = (int)Mathf.Round(value * 100.0f);
            string key = PrefsKeys.bestTime + (course >= 100 ? course - 100 : course);
            float stored = PlayerPrefs.GetInt(key);
            if (Mathf.Approximately(stored, 0.0f) || hundredths < stored)
                PlayerPrefs.SetInt(key, hundredths);
        }
        else
        {
            string key = PrefsKeys.bestScore + course;
            if (value > PlayerPrefs.GetInt(key))
                PlayerPrefs.SetInt(key, (int)value);
        }
    }

    public float GetBest(int course, bool time)
    {
        if (time)
            return PlayerPrefs.GetInt(PrefsKeys.bestTime + course) / 100.0f;
        return PlayerPrefs.GetInt(PrefsKeys.bestScore + course);
    }

    public void MarkCourseDone(int course) { PlayerPrefs.SetInt(PrefsKeys.courseDone + course, 1); }

    public bool AllCoursesDone()
    {
        for (int course = 1; course <= 9; course++)
            if (PlayerPrefs.GetInt(PrefsKeys.courseDone + course) == 0)
                return false;
        return true;
    }

    // Truncates toward zero through a 64-bit integer (overflow throws) and keeps its low 32 bits.
    static int Truncate(float value) { return unchecked((int)checked((long)value)); }

    // The pieces of GameTexts.TimeFormat for times under kMinuteTexts minutes ("12:", "05.", "07"), made
    // at the first time text: a running clock shown every frame then makes only its own text.
    const int kMinuteTexts = 100;
    static string[] minuteTexts, secondTexts, hundredthTexts;

    static void MakeTimeTexts()
    {
        if (minuteTexts != null)
            return;
        minuteTexts = new string[kMinuteTexts];
        for (int m = 0; m < kMinuteTexts; m++)
            minuteTexts[m] = m.ToString() + ":";
        secondTexts = new string[60];
        for (int s = 0; s < 60; s++)
            secondTexts[s] = s.ToString("00") + ".";
        hundredthTexts = new string[100];
        for (int h = 0; h < 100; h++)
            hundredthTexts[h] = h.ToString("00");
    }

    public static string FormatTime(float seconds)
    {
        float t = seconds + 0.005f;
        int minutes = Truncate(t / 60.0f), wholeSeconds = Truncate(t % 60.0f), hundredths = Truncate((t * 100.0f) % 100.0f);
        if (minutes < 0 || minutes >= kMinuteTexts || wholeSeconds < 0 || hundredths < 0)
            return string.Format(GameTexts.TimeFormat, minutes, wholeSeconds, hundredths);
        MakeTimeTexts();
        return string.Concat(minuteTexts[minutes], secondTexts[wholeSeconds], hundredthTexts[hundredths]);
    }
}
