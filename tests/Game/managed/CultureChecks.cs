// Text formatting, parsing and comparison of the scripts whatever the machine's locale settings (the
// player-run test sets a comma-decimal and a dotted-i locale), and Mathf.Round's halves, both where the
// compiler sees a constant argument and where it reads the value at run time.
using System;
using System.Globalization;
using KreloEngine;

public class CultureChecks : MonoBehaviour
{
    // Halves and their even neighbours, then values either side of a half
    static readonly float[] s_Inputs = { 0.5f, 1.5f, 2.5f, 3.5f, -0.5f, -1.5f, -2.5f, 2.4f, 2.6f };
    static readonly float[] s_Rounded = { 0, 2, 2, 4, 0, -2, -2, 2, 3 };

    void Start()
    {
        GameCheck check = new GameCheck("culture");
        check.Equal("current culture", "", CultureInfo.CurrentCulture.Name);
        check.Equal("float text", "1.5", 1.5f.ToString());
        check.Equal("float parse", 1.5f, float.Parse("1.5"));
        check.Equal("grouped number", "1,234.50", string.Format("{0:N2}", 1234.5));
        check.Equal("upper case", "TITLE", "title".ToUpper());
        check.Equal("case-blind equality", 0, string.Compare("FILE", "file", true));
        check.True("culture order", string.Compare("a", "B") < 0 && string.Compare("b", "A") > 0, "not alphabetical");

        float[] folded = { Mathf.Round(0.5f), Mathf.Round(1.5f), Mathf.Round(2.5f), Mathf.Round(3.5f), Mathf.Round(-0.5f),
                           Mathf.Round(-1.5f), Mathf.Round(-2.5f), Mathf.Round(2.4f), Mathf.Round(2.6f) };
        for (int i = 0; i < s_Inputs.Length; ++i)
        {
            check.Equal("round " + s_Inputs[i].ToString("R"), s_Rounded[i], Mathf.Round(s_Inputs[i]));
            check.Equal("round constant " + s_Inputs[i].ToString("R"), s_Rounded[i], folded[i]);
        }
        check.True("round keeps NaN", float.IsNaN(Mathf.Round(float.NaN)), "not NaN");
        check.Equal("round keeps infinity", float.PositiveInfinity, Mathf.Round(float.PositiveInfinity));
        check.Equal("round large", 16777216f, Mathf.Round(16777216f));
        check.Done();
    }
}
