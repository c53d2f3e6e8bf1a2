// Screenshots asked for by a behaviour: the camera's background changes every frame, so each frame
// tells itself apart; at frame 3 the behaviour asks for paths the player must refuse, then for
// "x.png", and logs the colour of that frame.
using KreloEngine;

public class ScreenshotTaker : MonoBehaviour
{
    void Update()
    {
        Camera camera = (Camera)GetComponent(typeof(Camera));
        Color background = new Color();
        background.r = (Time.frameCount % 8) / 8.0f;
        background.g = 0.5f;
        background.b = 0.25f;
        background.a = 1;
        camera.backgroundColor = background;
        if (Time.frameCount != 3)
            return;
        Application.CaptureScreenshot("../outside.png");
        Application.CaptureScreenshot("/tmp/krelo-absolute-shot.png");
        Application.CaptureScreenshot("a\0b.png");
        Application.CaptureScreenshot("\u00e9\0.png");
        Application.CaptureScreenshot(null);
        Application.CaptureScreenshot("x.png");
        Debug.Log("screenshot asked at frame " + Time.frameCount + " red " + background.r);
    }
}
