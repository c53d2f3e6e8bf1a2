// The touch test of GUI rectangles while a finger is held at the device's (100, 300) on a 480-high
// screen (the player-run test gives the input script): in landscape the rectangle's width and height
// are exchanged and the touch is turned to the GUI point (180, 100); edges on the left and top are
// inside, on the right and bottom outside; held upright, nothing is turned.
using KreloEngine;

public class TouchAreaChecks : MonoBehaviour
{
    public int checkAtFrame = 8;
    int m_Frame;

    struct Case
    {
        public string name;
        public Rect rect;
        public bool landscape, inside;
        public Case(string name, float x, float y, float w, float h, bool landscape, bool inside)
        {
            this.name = name;
            rect = new Rect(x, y, w, h);
            this.landscape = landscape;
            this.inside = inside;
        }
    }

    static readonly Case[] kCases = {
        new Case("turned rectangle holds the turned touch", 150, 80, 30, 60, true, true),
        new Case("too narrow once turned", 150, 80, 20, 60, true, false),
        new Case("left and top edges inside", 180, 100, 5, 5, true, true),
        new Case("right edge outside", 175, 100, 20, 5, true, false),
        new Case("bottom edge outside", 180, 90, 10, 5, true, false),
        new Case("upright: the touch as it is", 100, 300, 1, 1, false, true),
        new Case("upright: not turned", 180, 100, 5, 5, false, false),
    };

    void Update()
    {
        if (++m_Frame != checkAtFrame)
            return;
        GameCheck check = new GameCheck("toucharea");
        bool landscape = GameManager.landscape;
        check.Equal("held at", new Vector2(100, 300), iPhoneInput.touchCount > 0 ? iPhoneInput.GetTouch(0).position : Vector2.zero);
        check.Equal("screen height", 480, Screen.height);
        foreach (Case c in kCases)
        {
            GameManager.landscape = c.landscape;
            check.Equal(c.name, c.inside, TouchArea.IsTouched(c.rect));
        }
        GameManager.landscape = landscape;
        check.Done();
    }
}
