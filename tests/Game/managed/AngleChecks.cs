// The angle helpers against a table of cases.
using KreloEngine;

public class AngleChecks : MonoBehaviour
{
    void Start()
    {
        GameCheck check = new GameCheck("angles");
        float[,] normalize = { { -30, 330 }, { -400, -40 }, { 360, 0 }, { 720, 0 }, { 359.5f, 359.5f }, { 0, 0 }, { 45, 45 } };
        for (int i = 0; i < normalize.GetLength(0); i++)
            check.Equal("normalize " + normalize[i, 0], normalize[i, 1], AngleHelper.Normalize(normalize[i, 0]));
        check.Equal("subtract 10 350", 20.0f, AngleHelper.Subtract(10, 350));
        check.Equal("add 350 20", 10.0f, AngleHelper.Add(350, 20));
        check.Equal("distance 10 350", 20.0f, AngleHelper.Distance(10, 350));
        check.Equal("distance 0 180", 180.0f, AngleHelper.Distance(0, 180));
        check.Equal("same 10 370", true, AngleHelper.Same(10, 370));
        check.Equal("opposite 90 270", true, AngleHelper.Opposite(90, 270));
        check.Equal("opposite 90 260", false, AngleHelper.Opposite(90, 260));
        // a, b, IsBelow, IsAbove.
        float[,] sides = { { 10, 350, 1, 0 }, { 350, 10, 0, 1 }, { 90, 270, 0, 0 }, { 90, 90, 0, 0 }, { 200, 100, 1, 0 },
                           { 200, 10, 0, 1 }, { 100, 200, 0, 1 }, { 100, 300, 1, 0 } };
        for (int i = 0; i < sides.GetLength(0); i++)
        {
            string pair = sides[i, 0] + " " + sides[i, 1];
            check.Equal("below " + pair, sides[i, 2] == 1, AngleHelper.IsBelow(sides[i, 0], sides[i, 1]));
            check.Equal("above " + pair, sides[i, 3] == 1, AngleHelper.IsAbove(sides[i, 0], sides[i, 1]));
        }
        check.Done();
    }
}
