// Value types the test scripts build often: colours and rectangles from their components.
using KreloEngine;

public static class TestValues
{
    public static Color Rgba(float r, float g, float b, float a)
    {
        Color c = new Color();
        c.r = r; c.g = g; c.b = b; c.a = a;
        return c;
    }

    public static Rect MakeRect(float x, float y, float w, float h)
    {
        Rect r = new Rect();
        r.x = x; r.y = y; r.width = w; r.height = h;
        return r;
    }
}
