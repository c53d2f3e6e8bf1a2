// The kept log-line buffer writes what joining the pieces and numbers' texts writes: numbers at the edges
// of their digit counts and of the range, a line longer than the buffer's first room, and a line built
// again after a longer one.
using KreloEngine;

public class LogLineChecks : MonoBehaviour
{
    static readonly int[] s_Numbers = { 0, 7, 9, 10, 99, 100, 12345, 999999999, 1000000000, int.MaxValue, -1, -40, int.MinValue };

    void Start()
    {
        GameCheck check = new GameCheck("loglines");
        LogLine line = new LogLine();
        foreach (int n in s_Numbers)
            check.Equal("number " + n.ToString(), "pin " + n.ToString() + ", score", line.Start().Add("pin ").Add(n).Add(", score").ToString());
        string longPiece = new string('x', 200);
        check.Equal("longer than its room", longPiece + "42" + longPiece, line.Start().Add(longPiece).Add(42).Add(longPiece).ToString());
        check.Equal("short after long", "a1", line.Start().Add("a").Add(1).ToString());
        check.Equal("empty", "", line.Start().ToString());
        check.Done();
    }
}
