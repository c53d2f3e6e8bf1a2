// Starts a course as the main menu does when a course panel's mode button is pressed: the course
// becomes the current one, the settings object takes the course's scene name and the play mode, and
// the scene loads. The settings object is kept across the load, as the menu's own has been by then.
using KreloEngine;

public class CourseStarter : MonoBehaviour
{
    public int course = 1;
    public int mode;

    void Start()
    {
        GameManager settings = GameManager.GetInstance();
        DontDestroyOnLoad(settings);
        settings.SetSavedInt(course);
        settings.sceneName = GameTexts.SceneCoursePrefix + course;
        settings.playMode = mode;
        Debug.Log("course starter: " + settings.sceneName + " in play mode " + mode);
        Application.LoadLevel(settings.sceneName);
    }
}
