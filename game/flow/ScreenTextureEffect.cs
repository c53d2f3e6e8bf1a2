// The HUD score display of a course: a bar of ten section cells at the bottom of the screen, each showing
// the pins still standing in its section or a cleared mark, the section being played highlighted, all
// composed pixel by pixel into one texture, changed and uploaded once when a section is recorded; and at
// the top right the running time with the time credit (time mode) or the shown score (score mode).
using KreloEngine;

public class ScreenTextureEffect : MonoBehaviour
{
    public Texture2D cellTexture;
    public Texture2D currentCellTexture;
    public Texture2D pinTexture;
    public Texture2D currentPinTexture;
    public Texture2D clearedTexture;
    public GUIStyle textStyle;
    public Vector2[] pinPositions;
    public Texture creditIcon;
    public Texture clockIcon;
    public Texture scoreIcon;
    public Texture2D bar;
    public Color[] pinPixels;
    public Color[] clearedPixels;
    public Color[] cellPixels;
    public Color[] currentCellPixels;
    public Color[] currentPinPixels;
    public bool[] highlighted;
    public int barWidth;
    public int pendingSection = -1;
    // The shown score's text past the texts made ahead, made again only when it changes (drawn every pass).
    string shownScoreText;
    int shownScoreTextValue;

    public static ScreenTextureEffect instance;
    public static int sectionCount = 10;
    public static int cellSpacing = 1;
    public static int pinCount = 10;

    // Each pin's lower-left corner inside a cell, rows from the top of the cell's triangle (texture rows
    // count from the bottom).
    static readonly float[] kPinOffsets = { 14, 5, 18, 11, 11, 11, 21, 17, 14, 17, 7, 17, 25, 23, 18, 23, 11, 23, 4, 23 };

    void Awake()
    {
        // The engine's test: a display destroyed with its scene is none, and the new scene's takes over.
        if (!instance)
            instance = this;
        pinPositions = new Vector2[pinCount];
        for (int i = 0; i < pinCount; i++)
            pinPositions[i] = new Vector2(kPinOffsets[2 * i], kPinOffsets[2 * i + 1]);
        useGUILayout = false;
    }

    void Start()
    {
        if (scoreTexts == null) MakeScoreTexts();
        highlighted = new bool[sectionCount];
        barWidth = sectionCount * (cellTexture.width + cellSpacing);
        // Drawn at its own size: no mipmaps to build and upload each time a section is recorded.
        bar = new Texture2D(barWidth, cellTexture.height, TextureFormat.ARGB32, false);
        pinPixels = AllPixels(pinTexture);
        clearedPixels = AllPixels(clearedTexture);
        cellPixels = AllPixels(cellTexture);
        currentCellPixels = AllPixels(currentCellTexture);
        currentPinPixels = AllPixels(currentPinTexture);
        Compose();
        pendingSection = -1;
    }

    static Color[] AllPixels(Texture2D texture) { return texture.GetPixels(0, 0, texture.width, texture.height, 0); }

    int CellX(int s) { return s * (cellTexture.width + cellSpacing); }

    void WriteCell(int x, bool current) { bar.SetPixels(x, 0, cellTexture.width, cellTexture.height, current ? currentCellPixels : cellPixels, 0); }

    void WritePin(int x, int i, bool current)
    {
        bar.SetPixels(x + (int)pinPositions[i].x, (int)pinPositions[i].y, pinTexture.width, pinTexture.height,
                      current ? currentPinPixels : pinPixels, 0);
    }

    // Every cell with all its pins standing, cell 0 highlighted.
    void Compose()
    {
        for (int s = 0; s < sectionCount; s++)
        {
            bool current = s == 0;
            highlighted[s] = current;
            WriteCell(CellX(s), current);
            for (int i = 0; i < pinCount; i++)
                WritePin(CellX(s), i, current);
        }
        bar.Apply();
    }

    // Cell s as the run state has it: highlighted when current, the cleared mark or the standing pins; a newly
    // highlighted cell un-highlights the one that was. The caller applies the bar once for all it redraws.
    public void RedrawCell(int s)
    {
        int x0 = CellX(s);
        bool current = s == PlayerData.currentSection;
        bool newlyHighlighted = current && !highlighted[s];
        WriteCell(x0, current);
        highlighted[s] = current;
        if (PlayerData.sectionResults[s] > 0)
            bar.SetPixels(x0, 11, clearedTexture.width, clearedTexture.height, clearedPixels, 0);
        else
            for (int i = 0; i < pinCount; i++)
                if (!PlayerData.IsCollected(s, i))
                    WritePin(x0, i, current);
        if (!current)
            return;
        for (int j = 0; j < sectionCount; j++)
            if (j != s && highlighted[j])
            {
                RedrawCell(j);
                break;
            }
        if (newlyHighlighted)
            Debug.Log("score display: cell " + s + " highlighted");
    }

    // The texts of the scores below kScoreTexts, made once for the run as the first course starts (not in a
    // played frame): the shown score counts up a few points a frame, each frame to a score not shown before.
    const int kScoreTexts = 10000;
    static string[] scoreTexts;
    // The time credit's text, made again only when the credit changes.
    string creditText;
    float creditTextValue;

    static void MakeScoreTexts()
    {
        scoreTexts = new string[kScoreTexts];
        for (int i = 0; i < kScoreTexts; i++)
            scoreTexts[i] = i.ToString();
    }

    // The text of a shown score: made ahead, else made when the score changes.
    string ScoreText(int score)
    {
        if (score >= 0 && score < kScoreTexts)
        {
            if (scoreTexts == null)
                MakeScoreTexts(); // a display drawn before its Start
            return scoreTexts[score];
        }
        if (shownScoreText == null || shownScoreTextValue != score)
        {
            shownScoreTextValue = score;
            shownScoreText = score.ToString();
        }
        return shownScoreText;
    }

    string CreditText(float credit)
    {
        if (creditText == null || creditTextValue != credit)
        {
            creditTextValue = credit;
            creditText = GameManager.FormatTime(credit);
        }
        return creditText;
    }

    void OnGUI()
    {
        // 1. Nothing once the bar is released.
        if (!bar)
            return;
        // 2. The recorded section and the next one.
        int p = pendingSection;
        if (p >= 0)
        {
            RedrawCell(p);
            if (p + 1 < sectionCount)
                RedrawCell(p + 1);
            bar.Apply();
            pendingSection = -1;
        }
        // 3. The bar.
        GUI.DrawTexture(new Rect(Screen.width / 2 - barWidth / 2 + 44, Screen.height - 5 - cellTexture.height, barWidth, cellTexture.height),
                        bar, ScaleMode.ScaleToFit);
        int w = Screen.width;
        if (GameManager.GetInstance().playMode == 1)
        {
            // 4. The running time and the time credit.
            textStyle.alignment = TextAnchor.UpperLeft;
            GUI.DrawTexture(new Rect(w - clockIcon.width - 140, 8, clockIcon.width, clockIcon.height), clockIcon);
            GuiText.Label(new Rect(w - 120, 0, 0, 0), GameManager.FormatTime(Time.timeSinceLevelLoad), textStyle);
            GUI.DrawTexture(new Rect(w - creditIcon.width - 140, 33, creditIcon.width, creditIcon.height), creditIcon);
            GuiText.Label(new Rect(w - 120, 25, 0, 0), CreditText(PlayerData.GetTimeCredit()), textStyle);
        }
        else
        {
            // 5. The shown score against the right edge.
            GUI.DrawTexture(new Rect(w - scoreIcon.width - 105, 8, scoreIcon.width, scoreIcon.height), scoreIcon);
            GuiText.Label(new Rect(w, 0, 0, 0), ScoreText(PlayerData.shownScore), textStyle);
        }
    }

    public void ReleaseTexture()
    {
        if (bar)
            Destroy(bar);
        bar = null;
    }
}
