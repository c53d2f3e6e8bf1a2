// The first scene's behaviour: asks for the game's landscape resolution, keeps the splash on screen for
// a short wait of game time, then requests the main menu's scene. Results still pending from an earlier
// run go out to the high-score service meanwhile, from a sender that outlives the splash.
using System.Collections;
using KreloEngine;

public class Splash : MonoBehaviour
{
    public float delay = 1.0f;
    // The high-score service's settings for this run (scene data); the defaults when missing.
    public NetHighScore highScores;

    void Start()
    {
        // 1. The landscape screen; 2. pending results on their way; 3. the wait, then the menu.
        Screen.SetResolution(480, 320, true);
        NetHighScore.SendPending(highScores, NetHighScore.AllTables());
        Debug.Log("splash shown at frame " + Time.frameCount);
        StartCoroutine_Auto(LoadAfterDelay());
    }

    public IEnumerator LoadAfterDelay()
    {
        yield return new WaitForSeconds(delay);
        Application.LoadLevel(GameTexts.SceneMainMenu);
    }
}
