// Keeps its game object across level loads: in its first Start it marks the object kept and asks for
// level 1; each Update logs "kept update LEVEL", and OnDisable and OnLevelWasLoaded log their calls, so
// a run shows whether the object still takes part after the load.
using KreloEngine;

public class KeptAcrossLoads : MonoBehaviour
{
    static bool s_Requested;

    void Start()
    {
        if (s_Requested)
            return;
        s_Requested = true;
        DontDestroyOnLoad(gameObject);
        Application.LoadLevel(1);
    }

    void Update()
    {
        Debug.Log("kept update " + Application.loadedLevel);
    }

    void OnDisable()
    {
        Debug.Log("kept disabled");
    }

    void OnLevelWasLoaded(int level)
    {
        Debug.Log("kept level loaded " + level);
    }
}
