// The local result table of one course: its ten best results, best first, kept in the preference store
// under the table identifier, a key text and the slot number. A new best also becomes the table's
// pending online result.
using KreloEngine;

public class LevelResults : MonoBehaviour
{
    public int[] values;
    public string keyPrefix;
    public string tableText = "";
    public int tableId;

    public static int slotCount = 10;

    public void Init(int id)
    {
        tableId = id;
        values = new int[slotCount];
        keyPrefix = id + PrefsKeys.resultTable;
        Load();
        BuildText();
    }

    public void Insert(int value)
    {
        for (int i = 0; i < slotCount; i++)
        {
            if (values[i] > value && values[i] != GameManager.timeBase)
                continue;
            for (int j = slotCount - 1; j > i; j--)
                values[j] = values[j - 1];
            values[i] = value;
            if (i == 0)
                PlayerPrefs.SetInt(tableId + PrefsKeys.pendingResult, value);
            break;
        }
        Save();
    }

    public void Load()
    {
        if (PlayerPrefs.HasKey(keyPrefix + GameTexts.ZeroText))
        {
            for (int s = 0; s < slotCount; s++)
                values[s] = PlayerPrefs.GetInt(keyPrefix + s);
            return;
        }
        values = Fill(tableId, values);
        Save();
    }

    public void Save()
    {
        for (int s = 0; s < slotCount; s++)
            PlayerPrefs.SetInt(keyPrefix + s, values[s]);
    }

    public int[] Fill(int id, int[] table)
    {
        int empty = id < 100 ? 0 : GameManager.timeBase;
        for (int i = 0; i < table.Length; i++)
            table[i] = empty;
        return table;
    }

    public void BuildText()
    {
        string text = "";
        for (int s = 0; s < slotCount; s++)
            text += s + GameTexts.ResultFieldSeparator + values[s] + GameTexts.ResultLineSeparator;
        tableText = text;
    }
}
