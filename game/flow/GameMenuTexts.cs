// The texts a course shows: the start, results and failure panels, the pause menu's switches and the
// names of the power-ups beside their picture.
public class GameMenuTexts
{
    public static string startPrompt;
    public static string timeModeHint;
    public static string playerName;
    public static string scoreCaption;
    public static string timeCaption;
    public static string failText;
    public static string soundLabel;
    public static string musicLabel;
    // Between the elapsed time, the time credit and the final time of a time run's result.
    public static string creditSeparator;
    public static string finalSeparator;
    public static string pickupName0;
    public static string pickupName1;
    public static string pickupName2;
    public static string pickupName3;
    public static string pickupName4;
    public static string pickupName5;

    static GameMenuTexts()
    {
        startPrompt = "Touch the screen to play";
        timeModeHint = "Time run: a pin in every section";
        playerName = GameTexts.PlayerName;
        scoreCaption = "Score: ";
        timeCaption = "Time: ";
        failText = "A section had no pin down: no time";
        soundLabel = "Sound";
        musicLabel = "Music";
        creditSeparator = " - ";
        finalSeparator = " = ";
        pickupName0 = "Blast";
        pickupName1 = "Big ball";
        pickupName2 = "Hover";
        pickupName3 = "Push";
        pickupName4 = "Pull back";
        pickupName5 = "Bonus";
    }

    // The name of power-up kind 0 to 5; none for any other kind.
    public static string PickupName(int kind)
    {
        switch (kind)
        {
        case 0: return pickupName0;
        case 1: return pickupName1;
        case 2: return pickupName2;
        case 3: return pickupName3;
        case 4: return pickupName4;
        case 5: return pickupName5;
        }
        return null;
    }
}
