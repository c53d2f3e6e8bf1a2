// Added to a scene under test: logs the loaded level's name and how many game objects it holds.
using KreloEngine;

public class SceneCensus : MonoBehaviour
{
    void Start()
    {
        Debug.Log("census " + Application.loadedLevelName + ": " + FindObjectsOfType(typeof(GameObject)).Length + " game objects");
    }
}
