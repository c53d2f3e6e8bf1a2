// The game's screen widgets over a few seconds of a headless run: the score display's registration after
// its first one is destroyed, its cells under recorded sections and the shown score's text, the frame-rate read-out, the opaque
// GUI texture, the replayable strike picture, the one-shot strike picture, the full-screen fade and the
// pickup pictures (appearing, then giving way to a newer one).
using KreloEngine;

public class WidgetChecks : MonoBehaviour
{
    GameCheck m_Check = new GameCheck("widgets");
    int m_Frame;
    ScreenTextureEffect m_First, m_Display;
    FpsDisplay m_Fps, m_FpsWithoutText;
    GUITexture m_Texture;
    StrikeEffect2 m_Strike, m_Streak;
    GameObject m_OneShot;
    AnimatedGuiImage m_Fade;
    float m_FadeBefore;
    float m_FpsStart, m_FirstReading = -1.0f;
    int m_DepthBefore;
    PickupImage m_Pickup, m_NewerPickup;
    string m_ScoreText;

    // Shown scores from the texts made ahead and past them, one a frame from frame 11.
    static readonly int[] kShownScores = { 0, 7, 9999, 10000, 123456, -3, 9999 };
    const int kFirstScoreFrame = 11;

    static readonly Color kCell = new Color(0, 0, 1, 1), kCurrentCell = new Color(1, 1, 0, 1);
    static readonly Color kPin = new Color(1, 1, 1, 1), kCurrentPin = new Color(1, 0, 0, 1), kCleared = new Color(0, 1, 0, 1);

    static Texture2D Plain(int width, int height, Color colour)
    {
        Texture2D texture = new Texture2D(width, height);
        Color[] pixels = new Color[width * height];
        for (int i = 0; i < pixels.Length; i++)
            pixels[i] = colour;
        texture.SetPixels(pixels);
        texture.Apply();
        return texture;
    }

    static T Add<T>(string name) where T : Component
    {
        return (T)new GameObject(name).AddComponent(typeof(T));
    }

    void Start()
    {
        // The first display registers; it is destroyed before its set-up.
        m_First = Add<ScreenTextureEffect>("First Display");
        m_First.enabled = false;
        m_Check.True("first display registers", ScreenTextureEffect.instance == m_First, "another instance");
        Destroy(m_First.gameObject);

        GameObject text = new GameObject("Frame Rate", typeof(GUIText));
        GuiTextOf(text.transform).material = new Material("Shader \"Checks/Text\" { SubShader { Pass { } } }");
        m_FpsStart = Time.time;
        m_Fps = (FpsDisplay)text.AddComponent(typeof(FpsDisplay));
        m_FpsWithoutText = Add<FpsDisplay>("Frame Rate Without Text");
        m_Texture = (GUITexture)new GameObject("Picture", typeof(GUITexture)).GetComponent(typeof(GUITexture));
        m_Texture.color = new Color(0.5f, 0.5f, 0.5f, 0.25f);
        ((GuiTextureFade)m_Texture.gameObject.AddComponent(typeof(GuiTextureFade))).target = m_Texture;

        Texture2D picture = Plain(8, 8, kPin);
        m_Strike = Add<StrikeEffect2>("Strike");
        m_Strike.picture = picture;
        m_Streak = Add<StrikeEffect2>("Streak");
        m_Streak.picture = picture;
        m_OneShot = new GameObject("One Shot");
        ((StrikeEffect)m_OneShot.AddComponent(typeof(StrikeEffect))).picture = picture;
        m_Fade = Add<AnimatedGuiImage>("Fade");
        m_Fade.image = picture;

        GameObject eye = new GameObject("Main Camera", typeof(Camera));
        eye.tag = "MainCamera";
        m_Pickup = PickupAt(new Vector3(0, 0, 5), Plain(16, 16, kPin));
    }

    static PickupImage PickupAt(Vector3 position, Texture picture)
    {
        GameObject go = new GameObject("Pickup Picture");
        go.transform.position = position;
        PickupImage image = (PickupImage)go.AddComponent(typeof(PickupImage));
        image.picture = picture;
        return image;
    }

    // The display of a fresh run: ten sections, none recorded, section 4 being played.
    void SetUpDisplay()
    {
        m_Display = Add<ScreenTextureEffect>("Display");
        m_Display.cellTexture = Plain(32, 34, kCell);
        m_Display.currentCellTexture = Plain(32, 34, kCurrentCell);
        m_Display.pinTexture = Plain(5, 8, kPin);
        m_Display.currentPinTexture = Plain(5, 8, kCurrentPin);
        m_Display.clearedTexture = Plain(30, 20, kCleared);
        m_Display.textStyle = new GUIStyle();
        m_Display.scoreIcon = m_Display.clockIcon = m_Display.creditIcon = Plain(4, 4, kPin);
        PlayerData.pinDown = new bool[100];
        PlayerData.sectionResults = new int[10];
        PlayerData.currentSection = 0;
    }

    // The bar's colour in cell s at (x, y) inside it.
    Color Bar(int s, int x, int y) { return m_Display.bar.GetPixel(s * 33 + x, y); }

    void Update()
    {
        m_Frame++;
        if (m_FirstReading < 0.0f && GuiTextOf(m_Fps).text != "")
            m_FirstReading = Time.time - m_FpsStart;
        int shown = m_Frame - kFirstScoreFrame;
        if (shown >= 0 && shown < kShownScores.Length)
        {
            m_Check.Equal("shown score " + kShownScores[shown], kShownScores[shown].ToString(), m_ScoreText);
            if (shown + 1 < kShownScores.Length)
                PlayerData.shownScore = kShownScores[shown + 1];
            else
                GuiText.drawn = null;
        }
        switch (m_Frame)
        {
        case 2:
            // The destroyed display is none: the next one takes over.
            SetUpDisplay();
            m_Check.True("a destroyed display gives way", ScreenTextureEffect.instance == m_Display, "the destroyed one stays registered");
            break;
        case 4:
            // Set up: cell 0 highlighted with its pins, the others plain.
            m_Check.Equal("set-up cell 0", kCurrentCell, Bar(0, 1, 1));
            m_Check.Equal("set-up pin in cell 0", kCurrentPin, Bar(0, 14, 5));
            m_Check.Equal("set-up cell 3", kCell, Bar(3, 1, 1));
            // Section 3 recorded (pins 0 and 1 down, not cleared) while the ball is in section 4.
            PlayerData.currentSection = 4;
            PlayerData.pinDown[30] = PlayerData.pinDown[31] = true;
            m_Display.pendingSection = 3;
            m_DepthBefore = PlayerData.pictureDepth;
            m_Strike.SendMessage("ShowPicture");
            m_Fade.SendMessage("OnShotEnded");
            m_FadeBefore = m_Fade.alpha;
            break;
        case 5:
            m_Check.Equal("recorded cell plain", kCell, Bar(3, 1, 1));
            m_Check.Equal("knocked pin gone", kCell, Bar(3, 14, 5));
            m_Check.Equal("standing pin plain", kPin, Bar(3, 18, 23));
            m_Check.Equal("next cell highlighted", kCurrentCell, Bar(4, 1, 1));
            m_Check.Equal("next cell's pins highlighted", kCurrentPin, Bar(4, 14, 5));
            m_Check.Equal("earlier highlight undone", kCell, Bar(0, 1, 1));
            m_Check.Equal("pending cleared", -1, m_Display.pendingSection);
            // Section 9 recorded as cleared, and pins of section 8 down without a record: only cell 9 changes.
            PlayerData.sectionResults[9] = 1;
            PlayerData.pinDown[80] = true;
            m_Display.pendingSection = 9;
            m_Streak.SendMessage("ShowPicture");
            break;
        case 6:
            m_Check.Equal("cleared mark", kCleared, Bar(9, 1, 11));
            m_Check.Equal("no pins under the mark", kCell, Bar(9, 4, 5));
            m_Check.Equal("cell 8 untouched", kPin, Bar(8, 14, 5));
            m_Check.True("strike picture running", m_Strike.active, "idle");
            m_Check.Equal("strike depth", m_DepthBefore, m_Strike.depth);
            m_Check.Equal("later picture one lower", m_DepthBefore - 1, m_Streak.depth);
            m_Check.True("the fade comes in", m_Fade.alpha > m_FadeBefore && m_Fade.alpha < 1.0f, "alpha " + m_Fade.alpha);
            break;
        case 10:
            // The score's text as the display draws it.
            GuiText.drawn = (r, text, style, scrolls) => {
                if (style == m_Display.textStyle)
                    m_ScoreText = text;
            };
            PlayerData.shownScore = kShownScores[0];
            // A showing while the picture runs: its animation goes on as it was.
            m_Strike.SendMessage("ShowPicture");
            m_Check.Equal("depth kept", m_DepthBefore, m_Strike.depth);
            break;
        case 20:
            m_Check.True("pickup picture on its way", !m_Pickup.arrived && m_Pickup.scale > 0.0f, "arrived " + m_Pickup.arrived);
            m_Check.True("pickup picture registered", PlayerData.pickupImage == m_Pickup, "another picture");
            break;
        case 80:
            // Grown in half a second, flown to the corner in another.
            m_Check.True("pickup picture arrived", m_Pickup.arrived, "still on its way");
            m_Check.Near("in the corner", new Vector3(16, 12, 0), m_Pickup.position, 0.0f);
            m_NewerPickup = PickupAt(new Vector3(1, 0, 5), Plain(16, 16, kPin));
            break;
        case 82:
            m_Check.True("a newer picture sends the older away", !m_Pickup.arrived && PlayerData.pickupImage == m_NewerPickup, "older still there");
            break;
        case 40:
            m_Check.True("without a text the read-out stops", !m_FpsWithoutText.enabled, "still enabled");
            m_Check.Near("opaque texture", 1.0f, m_Texture.color.a, 0.0f);
            m_Check.True("opaque texture remembered", ((GuiTextureFade)m_Texture.GetComponent(typeof(GuiTextureFade))).lastTarget == m_Texture, "none");
            m_Check.Near("strike picture at full size", 1.0f, m_Strike.scale, 0.0f);
            m_Check.Near("fade full", 1.0f, m_Fade.alpha, 0.0f);
            m_Fade.SendMessage("OnNextShot");
            break;
        case 100:
            m_Check.Near("faded out", 0.0f, m_Fade.alpha, 0.0f);
            m_Fade.ShowFull();
            m_Check.Near("shown full", 1.0f, m_Fade.alpha, 0.0f);
            // The course's end takes away a fade that a last lost shot brought in, at once.
            m_Fade.SendMessage("OnShotEnded");
            m_Fade.SendMessage("OnCourseEnded");
            m_Check.Near("gone at the course's end", 0.0f, m_Fade.alpha, 0.0f);
            break;
        case 104:
            m_Check.Near("still gone after the course's end", 0.0f, m_Fade.alpha, 0.0f);
            break;
        case 160:
            // Half a second counted from the read-out's own first frame, seen from this script's frames.
            m_Check.True("first reading after half a second", Mathf.Abs(m_FirstReading - 0.5f) <= 2.0f / 60.0f, "after " + m_FirstReading);
            m_Check.Equal("frame rate", "60.00 FPS", GuiTextOf(m_Fps).text);
            m_Check.True("strike picture idle again", !m_Strike.active && m_Strike.scale == 0.0f, "scale " + m_Strike.scale);
            m_Check.True("one-shot picture gone", !m_OneShot, "still there");
            m_Check.True("older pickup picture gone", !m_Pickup && m_NewerPickup, "pictures left: " + (m_Pickup ? "older" : "") + (m_NewerPickup ? " newer" : ""));
            m_Check.Done();
            break;
        }
    }

    static GUIText GuiTextOf(Component c) { return (GUIText)c.GetComponent(typeof(GUIText)); }
}
