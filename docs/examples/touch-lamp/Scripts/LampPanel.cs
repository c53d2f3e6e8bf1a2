// Draws the lamp's panel at the top of the screen with the scene's own GUI skin: a box with the title
// and a button that logs when it is pressed.
using KreloEngine;

public class LampPanel : MonoBehaviour
{
    // The scene's skin entry; without one the built-in skin draws.
    public GUISkin skin;

    void OnGUI()
    {
        if (skin)
            GUI.skin = skin;
        GUI.Box(new Rect(20, 20, 280, 120), "Touch Lamp");
        if (GUI.Button(new Rect(50, 64, 220, 56), "Light"))
            Debug.Log("LampPanel: light pressed");
    }
}
