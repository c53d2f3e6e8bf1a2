// Stores a value every frame (a stream of changes, which the player writes once a second) and one when
// the player pauses and when it quits, logging the frame count at each, so that a run killed right after
// its pause, or one that quits, can be read back against the store it leaves.
using KreloEngine;

public class PauseStoreWriter : MonoBehaviour
{
    int frames;

    void Update()
    {
        frames++;
        PlayerPrefs.SetInt("stream.frame", frames);
    }

    void OnApplicationPause(bool pause)
    {
        if (pause)
            PlayerPrefs.SetInt("pause.frame", frames);
        Debug.Log((pause ? "paused" : "resumed") + " after frame " + frames);
    }

    void OnApplicationQuit()
    {
        PlayerPrefs.SetInt("quit.frame", frames);
        Debug.Log("quitting after frame " + frames);
    }
}
