// Stores progress of every kind the game keeps (a best score and time, a done mark, a result table with
// its pending online result, the current course) and a key of the engine's own, then loads level 1.
using KreloEngine;

public class ProgressWriter : MonoBehaviour
{
    void Start()
    {
        GameManager settings = GameManager.GetInstance();
        settings.SetSavedInt(3);
        settings.SaveBest(3, 4321, false);
        settings.SaveBest(103, 61.25f, true);
        settings.MarkCourseDone(3);
        LevelResults results = (LevelResults)gameObject.AddComponent(typeof(LevelResults).Name);
        results.Init(3);
        results.Insert(4321);
        PlayerPrefs.SetString("engine.sample", "kept by the engine");
        Debug.Log("progress written");
        Application.LoadLevel(1);
    }
}
