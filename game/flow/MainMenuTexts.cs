// The main menu's fixed texts; the pause menu and the high-score view read some of them too.
public class MainMenuTexts
{
    public static string infoText;
    public static string scrollText;
    public static string soundLabel;
    public static string musicLabel;
    public static string resetLabel;
    public static string resetQuestion;
    public static string yesLabel;
    public static string noLabel;
    public static string waitingText;
    public static string failedText;
    public static string ownBestCaption;
    // Set and never read.
    public static string titleText;
    public static string playLabel;
    public static string settingsLabel;
    public static string infoLabel;
    public static string scrollLabel;
    public static string backLabel;
    public static string loadingText;

    static MainMenuTexts()
    {
        infoText = GameTexts.MenuInfoText;
        scrollText = GameTexts.MenuScrollText;
        soundLabel = GameTexts.MenuSoundLabel;
        musicLabel = GameTexts.MenuMusicLabel;
        resetLabel = GameTexts.MenuResetLabel;
        resetQuestion = GameTexts.MenuResetQuestion;
        yesLabel = GameTexts.MenuYesLabel;
        noLabel = GameTexts.MenuNoLabel;
        waitingText = GameTexts.HighScoreWaiting;
        failedText = GameTexts.HighScoreFailed;
        ownBestCaption = GameTexts.HighScoreOwnBest;
        titleText = GameTexts.MenuTitleText;
        playLabel = GameTexts.MenuPlayLabel;
        settingsLabel = GameTexts.MenuSettingsLabel;
        infoLabel = GameTexts.MenuInfoLabel;
        scrollLabel = GameTexts.MenuScrollLabel;
        backLabel = GameTexts.MenuBackLabel;
        loadingText = GameTexts.MenuLoadingText;
    }
}
