// Keeps its game object across level loads: in its first Start it marks the object kept and asks for
// level 1; every Start logs "kept start in level LEVEL", each Update "kept update LEVEL", and OnDisable
// and OnLevelWasLoaded log their calls, so a run shows whether the object still takes part after the
// load, and whether its Start ran again. After the load it adds a game script by class name, one whose
// script asset only the new level carries, and logs whether that worked.
using KreloEngine;

public class KeptAcrossLoads : MonoBehaviour
{
    static bool s_Requested;

    void Start()
    {
        Debug.Log("kept start in level " + Application.loadedLevel);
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
        Component added = gameObject.AddComponent(typeof(LevelResults).Name);
        Debug.Log("kept added " + typeof(LevelResults).Name + ": " + (added != null ? "yes" : "no"));
    }
}
