// Helpers on angles in degrees: wrapping into [0, 360), sums, differences, distances and which side of
// an angle another one lies on (the launcher's aim clamp asks the last).
using KreloEngine;

public class AngleHelper : MonoBehaviour
{
    // Adds one turn to a negative angle (once only) and wraps one of a turn or more.
    public static float Normalize(float a)
    {
        if (a < 0.0f)
            return a + 360.0f;
        if (a >= 360.0f)
            return a % 360.0f;
        return a;
    }

    public static float Add(float a, float b) { return Normalize(Normalize(a) + Normalize(b)); }
    public static float Subtract(float a, float b) { return Normalize(Normalize(a) - Normalize(b)); }

    public static float Distance(float a, float b)
    {
        float d = Mathf.Abs(a - b);
        return d > 180.0f ? 360.0f - d : d;
    }

    public static bool Same(float a, float b) { return Normalize(a) == Normalize(b); }

    public static bool Opposite(float a, float b)
    {
        return Normalize(a + 180.0f) == Normalize(b) || Normalize(a) == Normalize(b + 180.0f);
    }

    // b lies strictly less than a half turn below a.
    public static bool IsBelow(float a, float b)
    {
        float wa = Normalize(a), wb = Normalize(b);
        if (wa == wb)
            return false;
        if (wa >= 180.0f)
            return wa - 180.0f < wb && wb < wa;
        return wb < wa || wb > wa + 180.0f;
    }

    public static bool IsAbove(float a, float b) { return !IsBelow(a, b) && !Same(a, b) && !Opposite(b, a); }

    void Main() { }
}
