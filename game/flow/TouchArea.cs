// The touch test of on-screen buttons: any current touch, in any phase, inside a GUI rectangle (pixels
// from the top left). Touches come in the screen's own orientation (the landscape hold already turned)
// with y from the bottom: the GUI point of a touch is (x, screen height - y), in either hold.
using KreloEngine;

public static class TouchArea
{
    public static bool IsTouched(Rect r)
    {
        float height = Screen.height;
        foreach (iPhoneTouch touch in iPhoneInput.touches)
        {
            Vector2 p = touch.position;
            if (r.Contains(new Vector2(p.x, height - p.y)))
                return true;
        }
        return false;
    }
}
