// The high-score client without a service: the digest, the request forms, table parsing (fillers,
// broken lines, time values) and what the view lays out while waiting, after a failure and with rows.
using System.Collections.Generic;
using System.Globalization;
using System.Threading;
using KreloEngine;

public class HighScoreChecks : MonoBehaviour
{
    GameCheck check = new GameCheck("highscores");
    NetHighScore client;
    HighScoreView view;
    int frame;

    void Start()
    {
        PlayerPrefs.DeleteAll();
        gameObject.AddComponent(typeof(LevelResults));
        client = (NetHighScore)gameObject.AddComponent(typeof(NetHighScore));
        view = (HighScoreView)gameObject.AddComponent(typeof(HighScoreView));
        CheckDigests();
        CheckRequestForms();
        CheckRefusals();
    }

    // Which download errors are the service's refusal for good (the pending result is dropped).
    void CheckRefusals()
    {
        string lead = GameTexts.HighScoreStatusLeadIn;
        object[,] cases = {
            {lead + "400", true}, {lead + "403", true}, {lead + "404", true}, {lead + "410", true},
            {lead + "408", false}, {lead + "429", false}, {lead + "500", false}, {lead + "503", false},
            {lead + "302", false}, {lead + "40x", false}, {lead + "", false}, {lead + "-403", false},
            {"Couldn't connect to server", false}, {GameTexts.HighScoreTimedOut, false}, {"x" + lead + "403", false},
        };
        for (int i = 0; i < cases.GetLength(0); i++)
            check.Equal("refusal for good: \"" + cases[i, 0] + "\"", (bool)cases[i, 1], NetHighScore.IsRefusal((string)cases[i, 0]));
    }

    void CheckDigests()
    {
        string[,] vectors = {
            {"", "d41d8cd98f00b204e9800998ecf8427e"},
            {"a", "0cc175b9c0f1b6a831c399e269772661"},
            {"abc", "900150983cd24fb0d6963f7d28e17f72"},
            {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
            {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
            {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
            {"12345678901234567890123456789012345678901234567890123456789012345678901234567890", "57edf4a22be3c955ac49da2e2107b67a"},
            // UTF-8 without a byte-order mark: two- and three-byte sequences.
            {"Gr\u00fc\u00dfe, \u4e16\u754c \u2603", "e0f691157375a255648ac2046525daad"},
        };
        for (int i = 0; i < vectors.GetLength(0); i++)
            check.Equal("md5 of \"" + vectors[i, 0] + "\"", vectors[i, 1], HashUtil.Md5Hex(vectors[i, 0]));
    }

    void CheckRequestForms()
    {
        check.Equal("default submit address", GameTexts.HighScoreSubmitAddress, client.submitAddress);
        check.Equal("default shared text", GameTexts.HighScoreSharedText, client.sharedText);
        // The digest covers the identifier as it is; the address carries it escaped.
        string device = "Anna's phone/\u00e4";
        client.sharedText = "S";
        check.Equal("digest input", device + "12343S", client.DigestInput(device, 1234, 3));
        string expected = client.submitAddress + GameTexts.HighScoreDeviceLeadIn + WWW.EscapeURL(device) + GameTexts.HighScoreScoreLeadIn
                          + "1234" + GameTexts.HighScoreCourseLeadIn + "3" + GameTexts.HighScoreDigestLeadIn + HashUtil.Md5Hex(device + "12343S");
        check.Equal("submission address", expected, client.SubmissionAddress(device, 1234, 3));
        int[] tables = NetHighScore.AllTables();
        check.Equal("every table", 20, tables.Length);
        for (int course = 1; course <= 10; course++)
            check.True("tables of course " + course, System.Array.IndexOf(tables, course) >= 0 && System.Array.IndexOf(tables, course + 100) >= 0,
                       string.Join(",", tables));
        check.Equal("table address", client.tableAddress + GameTexts.HighScoreTableLeadIn + "103", client.TableAddress(103));
        // The second form puts its shared text first; its value text is the same under any culture.
        string value = "12.50";
        CultureInfo saved = Thread.CurrentThread.CurrentCulture;
        Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
        string form = ScoreRequest.Address(7, 300, 12.5f);
        Thread.CurrentThread.CurrentCulture = saved;
        check.True("second form digest", form.EndsWith(GameTexts.HighScoreDigestLeadIn + HashUtil.Md5Hex(ScoreRequest.sharedText + "7300" + value)), form);
        check.True("second form order", form.StartsWith(ScoreRequest.address + GameTexts.HighScoreTableLeadIn + "7" + GameTexts.HighScoreScoreLeadIn + "300"
                                                        + GameTexts.HighScoreValueLeadIn + WWW.EscapeURL(value)), form);
    }

    // Ranks and score texts of the filled rows; the remaining slots must be empty.
    void ExpectRows(string name, string[] ranks, string[] scores)
    {
        check.Equal(name + " row count", ranks.Length, view.rowCount);
        for (int i = 0; i < view.capacity; i++)
        {
            check.Equal(name + " rank " + i, i < ranks.Length ? ranks[i] : "", view.rankTexts[i]);
            check.Equal(name + " score " + i, i < scores.Length ? scores[i] : "", view.scoreTexts[i]);
            check.Equal(name + " key set " + i, i < ranks.Length, view.keyTexts[i] != "");
        }
    }

    static string[] Fill(string[] first, int from, string filler)
    {
        List<string> all = new List<string>(first);
        for (int rank = from; rank <= 10; rank++)
            all.Add(filler == null ? rank.ToString() : filler);
        return all.ToArray();
    }

    void CheckParsing()
    {
        string zero = GameTexts.ZeroText, noTime = GameTexts.HighScoreNoTime;
        string twelve = "";
        for (int i = 1; i <= 12; i++)
            twelve += "k|" + (100 - i) + "\n";
        object[][] cases = {
            // name, time mode, text, ranks, scores
            new object[] {"empty answer", false, "", Fill(new string[0], 1, null), Fill(new string[0], 1, zero)},
            new object[] {"three lines", false, "a|5\nb|4\nc|3\n", Fill(new[] {"1", "2", "3"}, 4, null), Fill(new[] {"5", "4", "3"}, 4, zero)},
            new object[] {"three fields", false, "a|5\nb|4|x\nc|3\n", Fill(new[] {"1", "3"}, 4, null), Fill(new[] {"5", "3"}, 4, zero)},
            new object[] {"empty line", false, "a|5\n\nc|3", Fill(new[] {"1", "2", "3"}, 4, null), Fill(new[] {"5", zero, "3"}, 4, zero)},
            new object[] {"only ten lines", false, twelve, Fill(new string[0], 1, null), new[] {"99", "98", "97", "96", "95", "94", "93", "92", "91", "90"}},
            new object[] {"garbage", false, "\ufffd\ufffd\u0000|\n|||\n", Fill(new[] {"1"}, 3, null), Fill(new[] {""}, 3, zero)},
            new object[] {"time base is zero time", true, "a|1000000\nb|992450\n", Fill(new[] {"1", "2"}, 3, null), Fill(new[] {noTime, "1:15.50"}, 3, noTime)},
            new object[] {"time not an integer", true, "a|abc\nb|992450\nc|1.5\n", Fill(new[] {"1", "2", "3"}, 4, null), Fill(new[] {noTime, "1:15.50", noTime}, 4, noTime)},
        };
        foreach (object[] c in cases)
        {
            view.timeMode = (bool)c[1];
            view.Clear();
            view.ParseTable((string)c[2]);
            ExpectRows((string)c[0], (string[])c[3], (string[])c[4]);
        }
        // A row past the capacity is dropped.
        view.timeMode = false;
        view.Clear();
        view.ParseTable("");
        view.AddRow("11", "k", "1");
        check.Equal("capacity", 10, view.rowCount);
    }

    static int CountText(List<HighScoreView.Item> items, string text)
    {
        int n = 0;
        foreach (HighScoreView.Item item in items)
            n += item.text == text ? 1 : 0;
        return n;
    }

    static int CountImages(List<HighScoreView.Item> items)
    {
        int n = 0;
        foreach (HighScoreView.Item item in items)
            n += item.image != null ? 1 : 0;
        return n;
    }

    void CheckLayout()
    {
        view.timeMode = false;
        view.ownMarker = new Texture2D(6, 8);
        // Local: the stored table's ten rows, no footer.
        view.Show(4, false);
        List<HighScoreView.Item> local = view.Layout();
        check.Equal("local items", 20, local.Count);
        check.Equal("local has no footer", 0, CountText(local, view.ownBestCaption));

        // Online, still waiting: the waiting text and the footer only.
        view.online = true;
        view.Clear();
        view.ownScoreText = "1200";
        client.tableDone = false;
        List<HighScoreView.Item> waiting = view.Layout();
        check.Equal("waiting items", 3, waiting.Count);
        check.Equal("waiting text", view.waitingText, waiting[0].text);
        check.Equal("waiting footer", "1200", waiting[2].text);
        check.Equal("waiting footer place", HighScoreView.kFooterY, waiting[2].rect.y);

        // Failed: the failure text and the footer.
        client.tableDone = true;
        client.tableFailed = true;
        List<HighScoreView.Item> failed = view.Layout();
        check.Equal("failed items", 3, failed.Count);
        check.Equal("failed text", view.failedText, failed[0].text);

        // Rows: the marker sits left of the row holding the own best, rows a row height apart.
        view.Clear();
        client.tableFailed = false;
        client.tableText = "a|1500\nb|1200\nc|bad|line\n";
        List<HighScoreView.Item> rows = view.Layout();
        check.Equal("one marker", 1, CountImages(rows));
        foreach (HighScoreView.Item item in rows)
            if (item.image != null)
            {
                check.True("marker clear of its rank", item.rect.x + item.rect.width <= HighScoreView.kRankX - 2,
                           "right edge " + (item.rect.x + item.rect.width) + ", rank at " + HighScoreView.kRankX);
                check.Equal("marker top", HighScoreView.kRowHeight + 1, item.rect.y);
            }
        check.Equal("rank suffix", 1, CountText(rows, "2" + GameTexts.HighScoreRankSuffix));
        check.Equal("line with three fields skipped", 0, CountText(rows, "3" + GameTexts.HighScoreRankSuffix));
        check.Equal("row items", 9 * 2 + 1 + 2, rows.Count);
        // No marker for an own best of zero, even beside the zero fillers.
        view.Clear();
        view.ownScoreText = GameTexts.ZeroText;
        check.Equal("no marker for zero", 0, CountImages(view.Layout()));

        // A time table's own best: none yet reads as none, as the empty entries do (no marker beside
        // them); a stored best is its time.
        view.timeMode = true;
        view.Show(101, false);
        check.Equal("no best time", GameTexts.HighScoreNoTime, view.ownScoreText);
        view.online = true;
        view.Clear();
        client.tableText = "";
        check.Equal("no marker beside the empty entries", 0, CountImages(view.Layout()));
        GameManager.GetInstance().SaveBest(1, 75.504f, true);
        view.Show(101, false);
        check.Equal("a best time", "1:15.50", view.ownScoreText);
        view.timeMode = false;
    }

    void Update()
    {
        if (++frame != 2)
            return;
        CheckParsing();
        CheckLayout();
        check.Done();
    }
}
