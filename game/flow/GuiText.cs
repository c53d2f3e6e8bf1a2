// Every text of the game's screens, and the boxes of their panels, is drawn through here: as the GUI
// draws it, and, while a listener is set (a check that measures the screens), told to it in each
// repaint with its rectangle in screen points, its style and whether it scrolls through a view smaller
// than itself.
using KreloEngine;

public static class GuiText
{
    // A drawn text (or, with a null text, a panel's box) in screen points.
    public delegate void Listener(Rect screenRect, string text, GUIStyle style, bool scrolls);
    public static Listener drawn;

    public static void Label(Rect r, string text, GUIStyle style)
    {
        GUI.Label(r, text, style);
        Tell(r, text, style, false);
    }

    // A label that scrolls inside a group: only its own rectangle bounds it.
    public static void ScrollingLabel(Rect r, string text, GUIStyle style)
    {
        GUI.Label(r, text, style);
        Tell(r, text, style, true);
    }

    public static bool Toggle(Rect r, bool on, string text)
    {
        bool now = GUI.Toggle(r, on, text);
        Tell(r, text, GUI.skin.toggle, false);
        return now;
    }

    public static bool Button(Rect r, string text)
    {
        bool pressed = GUI.Button(r, text);
        Tell(r, text, GUI.skin.button, false);
        return pressed;
    }

    public static void Box(Rect r)
    {
        GUI.Box(r, "");
        Tell(r, null, GUI.skin.box, false);
    }

    static void Tell(Rect r, string text, GUIStyle style, bool scrolls)
    {
        if (drawn == null || Event.current.type != EventType.Repaint)
            return;
        Vector2 origin = GUIUtility.GUIToScreenPoint(new Vector2(r.x, r.y));
        drawn(new Rect(origin.x, origin.y, r.width, r.height), text, style, scrolls);
    }
}
