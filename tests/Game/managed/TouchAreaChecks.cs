// The touch test of GUI rectangles all over the screen: one finger at a time near each corner of the
// landscape screen (480 x 320 points) and on a button right of the middle, then one held upright on the
// portrait screen (the player-run test holds each from its frame for four frames). Around each point a
// rectangle holds it, as does one whose left and top edges it lies on; one whose right or bottom edge it
// lies on does not, nor the rectangle with its axes exchanged; with no finger down nothing is touched.
using KreloEngine;

public class TouchAreaChecks : MonoBehaviour
{
    struct Held
    {
        public int frame;
        public Vector2 at;
        public bool portrait;
        public Held(int frame, float x, float y, bool portrait)
        {
            this.frame = frame;
            at = new Vector2(x, y);
            this.portrait = portrait;
        }
    }

    // Must match the player-run test's input script.
    static readonly Held[] kHeld = {
        new Held(6, 10, 10, false),   new Held(14, 470, 10, false), new Held(22, 10, 310, false),
        new Held(30, 470, 310, false), new Held(38, 410, 110, false), new Held(50, 300, 460, true),
    };
    static readonly Rect kButton = new Rect(380, 80, 60, 60);
    const int kPortraitFrom = 46, kLastFrame = 54;

    GameCheck m_Check = new GameCheck("toucharea");
    int m_Frame;

    void Update()
    {
        m_Frame++;
        if (m_Frame == 1)
            Screen.SetResolution(480, 320, true);
        else if (m_Frame == 4)
            m_Check.Equal("no finger", false, TouchArea.IsTouched(new Rect(0, 0, Screen.width, Screen.height)));
        else if (m_Frame == kPortraitFrom)
            Screen.SetResolution(320, 480, true);
        foreach (Held h in kHeld)
            if (m_Frame == h.frame + 2)
                Check(h);
        if (m_Frame == kLastFrame)
            m_Check.Done();
    }

    void Check(Held h)
    {
        string at = h.at + (h.portrait ? " upright" : "");
        Vector2 p = h.at;
        m_Check.Equal(at + ": screen", h.portrait ? 480 : 320, Screen.height);
        m_Check.Equal(at + ": around", true, TouchArea.IsTouched(new Rect(p.x - 5, p.y - 5, 10, 10)));
        m_Check.Equal(at + ": on the left and top edges", true, TouchArea.IsTouched(new Rect(p.x, p.y, 10, 10)));
        m_Check.Equal(at + ": on the right edge", false, TouchArea.IsTouched(new Rect(p.x - 10, p.y - 5, 10, 10)));
        m_Check.Equal(at + ": on the bottom edge", false, TouchArea.IsTouched(new Rect(p.x - 5, p.y - 10, 10, 10)));
        if (Mathf.Abs(p.x - p.y) > 20)
            m_Check.Equal(at + ": axes exchanged", false, TouchArea.IsTouched(new Rect(p.y - 5, p.x - 5, 10, 10)));
        m_Check.Equal(at + ": the button", kButton.Contains(p), TouchArea.IsTouched(kButton));
    }
}
