// The key texts of the game's stored preferences; GameManager and LevelResults form every key from them.
public class PrefsKeys
{
    public static string bestScore;
    public static string bestTime;
    public static string courseNumber;
    public static string musicOn;
    public static string soundOn;
    public static string volume;
    public static string courseDone;
    public static string resultTable;
    public static string pendingResult;

    static PrefsKeys()
    {
        bestScore = GameTexts.KeyBestScore;
        bestTime = GameTexts.KeyBestTime;
        courseNumber = GameTexts.KeyCourseNumber;
        musicOn = GameTexts.KeyMusicOn;
        soundOn = GameTexts.KeySoundOn;
        volume = GameTexts.KeyVolume;
        courseDone = GameTexts.KeyCourseDone;
        resultTable = GameTexts.KeyResultTable;
        pendingResult = GameTexts.KeyPendingResult;
    }
}
