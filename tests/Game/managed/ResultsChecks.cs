// Result tables: created with their defaults, ordered best first, capped at ten, with the pending
// online result set only by a new best.
using KreloEngine;

public class ResultsChecks : MonoBehaviour
{
    GameCheck check = new GameCheck("results");

    void Expect(string name, LevelResults table, int[] expected)
    {
        for (int s = 0; s < LevelResults.slotCount; s++)
        {
            int want = s < expected.Length ? expected[s] : (table.tableId < 100 ? 0 : GameManager.timeBase);
            check.Equal(name + " slot " + s, want, table.values[s]);
            check.Equal(name + " stored slot " + s, want, PlayerPrefs.GetInt(table.keyPrefix + s));
        }
    }

    void Start()
    {
        PlayerPrefs.DeleteAll();
        LevelResults table = (LevelResults)gameObject.AddComponent(typeof(LevelResults));
        string pending3 = 3 + PrefsKeys.pendingResult, pending103 = 103 + PrefsKeys.pendingResult;

        // A never-stored score table is stored at once with ten zeros.
        table.Init(3);
        Expect("new score table", table, new int[0]);
        string text = "";
        for (int s = 0; s < 10; s++)
            text += s + GameTexts.ResultFieldSeparator + "0" + GameTexts.ResultLineSeparator;
        check.Equal("new table text", text, table.tableText);

        // Insertions into (1500, 1200, 900): an equal result goes in front, a new best is pending.
        table.Insert(1500);
        table.Insert(1200);
        table.Insert(900);
        PlayerPrefs.DeleteKey(pending3);
        table.Insert(1200);
        Expect("equal result", table, new int[] { 1500, 1200, 1200, 900 });
        check.Equal("no pending for slot 1", false, PlayerPrefs.HasKey(pending3));
        table.Insert(1600);
        Expect("new best", table, new int[] { 1600, 1500, 1200, 1200, 900 });
        check.Equal("pending best", 1600, PlayerPrefs.GetInt(pending3));
        check.Equal("text only built by Init", text, table.tableText);

        // Capped at ten: an eleventh worse result changes nothing, a better one drops the last.
        for (int v = 100; v <= 500; v += 100)
            table.Insert(v);
        Expect("full", table, new int[] { 1600, 1500, 1200, 1200, 900, 500, 400, 300, 200, 100 });
        table.Insert(50);
        Expect("worse than all", table, new int[] { 1600, 1500, 1200, 1200, 900, 500, 400, 300, 200, 100 });
        table.Insert(450);
        Expect("drops the last", table, new int[] { 1600, 1500, 1200, 1200, 900, 500, 450, 400, 300, 200 });

        // Loaded back from the store by a second Init.
        table.Init(3);
        Expect("loaded", table, new int[] { 1600, 1500, 1200, 1200, 900, 500, 450, 400, 300, 200 });
        check.True("loaded text", table.tableText.StartsWith("0" + GameTexts.ResultFieldSeparator + "1600" + GameTexts.ResultLineSeparator), table.tableText);

        // A time table starts empty (time base) and fills the next empty slot.
        table.Init(103);
        Expect("new time table", table, new int[0]);
        table.Insert(GameManager.timeBase - 7550);
        table.Insert(GameManager.timeBase - 8000);
        Expect("two times", table, new int[] { GameManager.timeBase - 7550, GameManager.timeBase - 8000 });
        table.Insert(GameManager.timeBase - 7000);
        Expect("best time", table, new int[] { GameManager.timeBase - 7000, GameManager.timeBase - 7550, GameManager.timeBase - 8000 });
        check.Equal("pending best time", GameManager.timeBase - 7000, PlayerPrefs.GetInt(pending103));

        // A score equal to the time base counts as an empty slot.
        table.Init(5);
        table.Insert(GameManager.timeBase);
        table.Insert(10);
        Expect("time base is empty", table, new int[] { 10, GameManager.timeBase });
        check.Done();
    }
}
