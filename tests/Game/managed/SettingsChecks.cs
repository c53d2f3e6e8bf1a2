// The settings object against a fresh store: switches, the current course, best values, done marks and
// the time text; then it leaves known values in the store for the test that reads the file.
using KreloEngine;

public class SettingsChecks : MonoBehaviour
{
    void Start()
    {
        GameCheck check = new GameCheck("settings");
        PlayerPrefs.DeleteAll();
        GameManager game = GameManager.GetInstance();
        check.True("one instance", game == GameManager.GetInstance(), "a second call made another object");
        check.Equal("invariant culture", System.Globalization.CultureInfo.InvariantCulture.Name,
                    System.Threading.Thread.CurrentThread.CurrentCulture.Name);
        check.Equal("decimal point", "1.5", (1.5f).ToString());

        // A fresh install.
        check.Equal("fresh sound", true, game.GetSoundOn());
        check.Equal("fresh music", true, game.GetMusicOn());
        check.Equal("fresh course", 1, game.GetSavedInt());
        check.Equal("fresh done", false, game.AllCoursesDone());
        for (int course = 1; course <= 10; course++)
        {
            check.Equal("fresh best score " + course, 0.0f, game.GetBest(course, false));
            check.Equal("fresh best time " + course, 0.0f, game.GetBest(course, true));
        }

        // A switch is on only for a stored 1.
        int[] stored = { 0, 1, 2, -1 };
        bool[] reads = { false, true, false, false };
        for (int i = 0; i < stored.Length; i++)
        {
            PlayerPrefs.SetInt(PrefsKeys.soundOn, stored[i]);
            PlayerPrefs.SetInt(PrefsKeys.musicOn, stored[i]);
            check.Equal("sound stored " + stored[i], reads[i], game.GetSoundOn());
            check.Equal("music stored " + stored[i], reads[i], game.GetMusicOn());
        }
        game.SetSoundOn(false);
        check.Equal("sound set off", 0, PlayerPrefs.GetInt(PrefsKeys.soundOn));
        PlayerPrefs.DeleteAll();
        check.Equal("sound after delete all", true, game.GetSoundOn());

        // The current course is always one of the courses.
        int[] courses = { 0, 1, 5, 10, 11, 12, -3, int.MaxValue, int.MinValue };
        int[] read = { 1, 1, 5, 10, 10, 10, 1, 10, 1 };
        for (int i = 0; i < courses.Length; i++)
        {
            game.SetSavedInt(courses[i]);
            check.Equal("course stored " + courses[i], read[i], game.GetSavedInt());
        }

        // Best times: hundredths, kept only when better; 103 stores under course 3 but reads 103.
        game.SaveBest(3, 75.504f, true);
        check.Equal("best time 75.504", 7550, PlayerPrefs.GetInt(PrefsKeys.bestTime + 3));
        game.SaveBest(3, 80.0f, true);
        check.Equal("best time worse kept", 7550, PlayerPrefs.GetInt(PrefsKeys.bestTime + 3));
        game.SaveBest(103, 70.0f, true);
        check.Equal("best time 103 to key 3", 7000, PlayerPrefs.GetInt(PrefsKeys.bestTime + 3));
        check.Equal("best time read", 70.0f, game.GetBest(3, true));
        check.Equal("best time read 103", 0.0f, game.GetBest(103, true));
        // Best scores: truncated, never 0.
        game.SaveBest(4, 0.0f, false);
        check.Equal("best score 0 stores nothing", false, PlayerPrefs.HasKey(PrefsKeys.bestScore + 4));
        game.SaveBest(4, 1250.9f, false);
        check.Equal("best score truncated", 1250, PlayerPrefs.GetInt(PrefsKeys.bestScore + 4));
        game.SaveBest(4, 900.0f, false);
        check.Equal("best score worse kept", 1250.0f, game.GetBest(4, false));

        // Done marks: courses 1 to 9 count, course 10 does not.
        for (int course = 1; course <= 9; course++)
        {
            check.Equal("not all done before " + course, false, game.AllCoursesDone());
            game.MarkCourseDone(course);
        }
        check.Equal("all done", true, game.AllCoursesDone());
        check.Equal("course 10 unmarked", 0, PlayerPrefs.GetInt(PrefsKeys.courseDone + 10));

        // The time text: minutes, seconds, hundredths; past 99 minutes and below zero as well.
        float[] times = { 75.504f, 59.996f, 0.0f, 3599.99f, -1.5f, 61.25f, 5999.0f, 6000.0f, 60000.0f };
        string[] texts = { "1:15.50", "1:00.00", "0:00.00", "59:59.99", "0:-01.-49", "1:01.25", "99:59.00", "100:00.00", "1000:00.00" };
        for (int i = 0; i < times.Length; i++)
            check.Equal("time text " + times[i].ToString("R"), texts[i], GameManager.FormatTime(times[i]));

        // The volume is stored as a float.
        game.SetVolume(0.25f);
        check.Equal("volume", 0.25f, game.GetVolume());

        // Left for the store-file test: these keys and values, written when the player quits.
        PlayerPrefs.DeleteAll();
        game.SetSoundOn(false);
        game.SetMusicOn(true);
        game.SetSavedInt(7);
        game.SaveBest(2, 1234.0f, false);
        game.SaveBest(2, 61.25f, true);
        game.MarkCourseDone(2);
        check.Done();
    }
}
