// Every text of the game named by its role: stored key texts, object and scene names, format texts and
// messages. The content generator reads the scene names from this file too, so a scene and the script
// that loads it always agree. Keep each entry a one-line `public const string Name = "...";`.
public static class GameTexts
{
    // Stored preference keys (none ends in a digit, none is the start of another).
    public const string KeyBestScore = "krelo.best-score.";
    public const string KeyBestTime = "krelo.best-time.";
    public const string KeyCourseNumber = "krelo.course";
    public const string KeyMusicOn = "krelo.music";
    public const string KeySoundOn = "krelo.sound";
    public const string KeyVolume = "krelo.volume";
    public const string KeyCourseDone = "krelo.course-done.";
    public const string KeyResultTable = ".krelo.results.";
    public const string KeyPendingResult = ".krelo.pending";

    // The settings object's game object and class name.
    public const string GameManagerName = "GameManager";
    // Minutes, seconds, hundredths.
    public const string TimeFormat = "{0}:{1:00}.{2:00}";
    // Result table text: one line per slot, "slot|value".
    public const string ResultFieldSeparator = "|";
    public const string ResultLineSeparator = "\n";
    public const string ZeroText = "0";

    // The online high-score service: shared texts and addresses are the defaults of NetHighScore's and
    // ScoreRequest's settings (a local service on its default port); the service has the same default.
    public const string HighScoreSharedText = "krelo-pinball-highscores-7f3a";
    public const string HighScoreSubmitAddress = "http://127.0.0.1:8642/submit";
    public const string HighScoreTableAddress = "http://127.0.0.1:8642/table";
    public const string ScoreRequestSharedText = "krelo-pinball-records-52c1";
    public const string ScoreRequestAddress = "http://127.0.0.1:8642/record";
    public const string HighScoreDeviceLeadIn = "?device=";
    public const string HighScoreScoreLeadIn = "&score=";
    public const string HighScoreCourseLeadIn = "&course=";
    public const string HighScoreDigestLeadIn = "&digest=";
    public const string HighScoreTableLeadIn = "?course=";
    public const string HighScoreValueLeadIn = "&value=";
    public const string ScoreRequestValueFormat = "{0:0.00}";
    // The service's answer to a stored submission.
    public const string HighScoreAccepted = "accepted";
    public const string HighScoreSubmitError = "The high score could not be submitted: ";
    public const string HighScoreTableError = "The high-score table could not be fetched: ";
    public const string HighScoreUnexpectedAnswer = "the service's answer was not an acknowledgment";
    public const string HighScoreTimedOut = "no answer in time";
    public const string HighScoreAnswerTooLarge = "the answer is larger than the limit";
    public const string HighScoreSenderName = "HighScoreSender";
    // An error status of the service's answer, as the download reports it, and the line of a result that
    // the service refused for good.
    public const string HighScoreStatusLeadIn = "The requested URL returned error: ";
    public const string HighScoreDropped = "The service refused the high score for good; it is not sent again: ";
    // The high-score view: the suffix after a rank, and what an empty time entry and a missing best time
    // show (no marker goes beside it, nor beside a zero score).
    public const string HighScoreRankSuffix = ".";
    public const string HighScoreNoTime = "-:--.--";
    public const string HighScoreWaiting = "Loading the online table...";
    public const string HighScoreFailed = "The online table is not available.";
    public const string HighScoreOwnBest = "Your best:";

    // The main menu.
    public const string MenuTitleText = "Krelo Ball";
    public const string MenuInfoText = "Tilt the device to steer the ball, drag to aim the launcher and touch the fire button to shoot. Knock down every pin of a section for a bonus.";
    public const string MenuScrollText = "Krelo Ball\n\nCourses, pins, launchers and pickups made by the Krelo team.\n\nTen courses wait for you: clear the first nine to unlock the last one.\n\nScore mode counts the pins you knock down and the pickups you take; time mode counts the seconds until the last section, and every section needs at least one pin down.\n\nThanks for playing!";
    public const string MenuSoundLabel = "Sound";
    public const string MenuMusicLabel = "Music";
    public const string MenuResetLabel = "Reset";
    public const string MenuResetQuestion = "Delete every result and setting?";
    public const string MenuYesLabel = "Yes";
    public const string MenuNoLabel = "No";
    public const string MenuPlayLabel = "Play";
    public const string MenuSettingsLabel = "Settings";
    public const string MenuInfoLabel = "Info";
    public const string MenuScrollLabel = "Credits";
    public const string MenuBackLabel = "Back";
    public const string MenuLoadingText = "Loading";
    public const string MenuResultsBack = "Menu";

    // Scenes, by role.
    public const string SceneSplash = "Splash";
    public const string SceneMainMenu = "MainMenu";
    public const string SceneCourseTemplate = "CourseTemplate";
    public const string SceneCoursePrefix = "Course";

    // Path failures.
    public const string SplineBeginNotCollecting = "The path has begun already: clear it before beginning again";
    public const string SplineAddNotCollecting = "Keys can be added only before the path begins";
    public const string SplineEndsNotCollecting = "The path's ends can be chosen only before it begins";
    public const string SplineTooFewKeys = "The path has too few keys";

    // Mesh combining.
    public const string CombinedMeshName = "Combined Mesh";
    public const string CombinedChildName = "Combined Part";
    public const string MeshRendererClass = "MeshRenderer";
    public const string CombineSkippedEmptySlot = "A piece with an empty material slot is left out of the combined mesh: ";

    // Play.
    public const string AttachedParentName = "Distance Switch";
    public const string PlayerName = "Player";
    public const string MessageNextShot = "OnNextShot";
    public const string MessageShotEnded = "OnShotEnded";
    public const string MessageCourseEnded = "OnCourseEnded";
    public const string MessageShowPicture = "ShowPicture";
    public const string MessageHidePicture = "HidePicture";

    // The raccoon's clips, by role.
    public const string ClipRaccoonSpare = "raccoon_spare";
    public const string ClipRaccoonSteerNegStart = "raccoon_steer_left";
    public const string ClipRaccoonSteerPosStart = "raccoon_steer_right";
    public const string ClipRaccoonSteerNegHold = "raccoon_hold_left";
    public const string ClipRaccoonSteerPosHold = "raccoon_hold_right";
    public const string ClipRaccoonWait = "raccoon_wait";
    public const string ClipRaccoonLaunch = "raccoon_launch";
    public const string ClipRaccoonGlide = "raccoon_glide";
    public const string ClipRaccoonIntro = "raccoon_intro";
    public const string ClipRaccoonRelease = "raccoon_release";

    // Tags: the ball's, and the one of objects that scatter a group of pieces as the ball does.
    public const string TagBall = "Player";
    public const string TagScatter = "Finish";
}
