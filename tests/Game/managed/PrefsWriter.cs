// Fills the preference store with many long values of one generation (the field the scene sets), so
// that writing it at the end of the run takes long enough to be interrupted.
using KreloEngine;

public class PrefsWriter : MonoBehaviour
{
    public int generation;
    public int keys = 4000;

    void Start()
    {
        string filler = new string('x', 200);
        for (int i = 0; i < keys; i++)
            PlayerPrefs.SetString("flood." + i, generation + ":" + i + ":" + filler);
        PlayerPrefs.SetInt("flood.generation", generation);
        Debug.Log("prefs written, generation " + generation);
    }
}
