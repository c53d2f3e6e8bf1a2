// The touch test of on-screen buttons: any current touch, in any phase, inside a GUI rectangle (pixels
// from the top left), with the landscape hold turning touches and the rectangle a quarter turn.
using KreloEngine;

public static class TouchArea
{
    public static bool IsTouched(Rect r)
    {
        if (GameManager.landscape)
            r = new Rect(r.x, r.y, r.height, r.width);
        foreach (iPhoneTouch touch in iPhoneInput.touches)
        {
            Vector2 p = touch.position;
            if (GameManager.landscape)
                p = new Vector2(Screen.height - p.y, p.x);
            if (r.Contains(p))
                return true;
        }
        return false;
    }
}
