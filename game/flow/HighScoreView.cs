// The view of one course table, online or local, inside the main menu: parses a table text into ten
// rows and lays out the rows, a waiting or failure message and the player's own best. Layout lists what
// to draw, in the menu's group coordinates; Draw, called from the menu's GUI pass, draws the list.
using System.Collections.Generic;
using System.Globalization;
using KreloEngine;

public class HighScoreView : MonoBehaviour
{
    public string[] rankTexts;
    public string[] keyTexts;
    public string[] scoreTexts;
    public GUIStyle captionStyle;
    public GUIStyle rowStyle;
    public NetHighScore netHighScore;
    public LevelResults levelResults;
    public string ownScoreText;
    public Texture ownMarker;
    public bool timeMode;
    public int capacity = 10;
    public int rowCount;
    public bool parsed;
    public bool online;
    public bool failed;
    public int shownTable;

    // Menu texts: the menu sets them (its text table); these are their defaults.
    public string waitingText = GameTexts.HighScoreWaiting;
    public string failedText = GameTexts.HighScoreFailed;
    public string ownBestCaption = GameTexts.HighScoreOwnBest;

    // The rows' layout in the menu's group (160 points wide): a row is one line of the built-in font, the
    // own best's caption and value share the line under the tenth row.
    public const float kRowHeight = 19, kRankX = 40, kRankWidth = 30, kValueX = 75, kValueWidth = 85;
    public const float kFooterY = 10 * kRowHeight + 1, kCaptionWidth = 82;
    // The own marker's gap to its rank, whose first digit starts right at kRankX.
    public const float kMarkerGap = 4;

    // One thing to draw: a label in a style, or a texture when image is set.
    public struct Item
    {
        public Rect rect;
        public string text;
        public GUIStyle style;
        public Texture image;
    }

    void Start()
    {
        online = false;
        netHighScore = (NetHighScore)GetComponent(typeof(NetHighScore).Name);
        levelResults = (LevelResults)GetComponent(typeof(LevelResults).Name);
        rankTexts = new string[capacity];
        keyTexts = new string[capacity];
        scoreTexts = new string[capacity];
        rowCount = 0;
        Clear();
    }

    public void Show(int course, bool onlineTable)
    {
        shownTable = course;
        online = onlineTable;
        Clear();
        if (online)
            netHighScore.StartCoroutine_Auto(netHighScore.SubmitPendingAndFetch(course));
        else
            levelResults.Init(course);
        GameManager settings = GameManager.GetInstance();
        float best = settings.GetBest(settings.GetSavedInt(), timeMode);
        if (!timeMode)
            ownScoreText = best.ToString(CultureInfo.InvariantCulture);
        else
            ownScoreText = best == 0.0f ? GameTexts.HighScoreNoTime : GameManager.FormatTime(best);
    }

    // Brings the rows up to date with the table: parses it once it is there.
    public void Refresh()
    {
        if (parsed)
            return;
        if (!online)
        {
            ParseTable(levelResults.tableText);
            failed = false;
            parsed = true;
        }
        else if (netHighScore.tableDone)
        {
            failed = netHighScore.tableFailed;
            if (!failed)
                ParseTable(netHighScore.tableText);
            parsed = true;
        }
        else
            return;
        Debug.Log("high-score table " + shownTable + (online ? " online: " : " local: ") + (failed ? "failed" : RowsText()));
    }

    // The rows as "rank=value;" pairs.
    public string RowsText()
    {
        string rows = "";
        for (int i = 0; i < rowCount; i++)
            rows += rankTexts[i] + "=" + scoreTexts[i] + ";";
        return rows;
    }

    public bool Waiting() { return !parsed; }

    public List<Item> Layout()
    {
        Refresh();
        List<Item> items = new List<Item>();
        if (!parsed)
            items.Add(Label(new Rect(5, 0, 150, 100), waitingText, rowStyle));
        else if (failed)
            items.Add(Label(new Rect(5, 0, 150, 100), failedText, rowStyle));
        else
        {
            float y = 0;
            for (int i = 0; i < capacity; i++)
            {
                if (keyTexts[i] == "")
                    continue;
                items.Add(Label(new Rect(kRankX, y, kRankWidth, kRowHeight), rankTexts[i] + GameTexts.HighScoreRankSuffix, rowStyle));
                items.Add(Label(new Rect(kValueX, y, kValueWidth, kRowHeight), scoreTexts[i], rowStyle));
                if (online && ownMarker != null && scoreTexts[i] == ownScoreText && scoreTexts[i] != GameTexts.ZeroText
                    && scoreTexts[i] != GameTexts.HighScoreNoTime)
                {
                    Item marker = new Item();
                    marker.rect = new Rect(kRankX - kMarkerGap - ownMarker.width, y + 1, ownMarker.width, ownMarker.height);
                    marker.image = ownMarker;
                    items.Add(marker);
                }
                y += kRowHeight;
            }
        }
        if (online)
        {
            items.Add(Label(new Rect(0, kFooterY, kCaptionWidth, kRowHeight), ownBestCaption, captionStyle));
            items.Add(Label(new Rect(kCaptionWidth, kFooterY, 160 - kCaptionWidth, kRowHeight), ownScoreText, captionStyle));
        }
        return items;
    }

    // Draws the view inside the caller's group: labels in their styles, the own marker stretched.
    public void Draw()
    {
        foreach (Item item in Layout())
        {
            if (item.image != null)
                GUI.DrawTexture(item.rect, item.image);
            else
                GuiText.Label(item.rect, item.text, item.style ?? GUI.skin.label);
        }
    }

    static Item Label(Rect rect, string text, GUIStyle style)
    {
        Item item = new Item();
        item.rect = rect;
        item.text = text;
        item.style = style;
        return item;
    }

    public void ParseTable(string text)
    {
        string[] lines = text.Split(GameTexts.ResultLineSeparator[0]);
        for (int i = 0; i < capacity; i++)
        {
            string rank = (i + 1).ToString(CultureInfo.InvariantCulture);
            if (i < lines.Length && lines[i] != "")
            {
                string[] fields = lines[i].Split(GameTexts.ResultFieldSeparator[0]);
                if (fields.Length == 2)
                    AddRow(rank, fields[0], fields[1]);
            }
            else
                AddRow(rank, rank, timeMode ? GameManager.timeBase.ToString(CultureInfo.InvariantCulture) : GameTexts.ZeroText);
        }
    }

    public void AddRow(string rank, string key, string score)
    {
        if (rowCount >= capacity)
            return;
        if (timeMode)
        {
            // A value that is not a decimal integer (a damaged answer) gives a filler row.
            int value;
            if (!int.TryParse(score, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out value))
            {
                key = rank;
                value = GameManager.timeBase;
            }
            // The time base itself is an empty entry (no time), not a time of zero.
            score = value == GameManager.timeBase ? GameTexts.HighScoreNoTime
                                                  : GameManager.FormatTime(((float)GameManager.timeBase - (float)value) / 100.0f);
        }
        rankTexts[rowCount] = rank;
        keyTexts[rowCount] = key;
        scoreTexts[rowCount] = score;
        rowCount++;
    }

    public void Clear()
    {
        for (int i = 0; i < capacity; i++)
        {
            rankTexts[i] = "";
            keyTexts[i] = "";
            scoreTexts[i] = "";
        }
        rowCount = 0;
        parsed = false;
    }
}
