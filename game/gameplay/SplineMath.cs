// Quaternion and easing helpers of path following: logarithm and exponential, a slerp that never flips
// its target, the squad control points and interpolation, and the sinusoidal ease of a segment.
using KreloEngine;

public class SplineMath
{
    const float kPi = 3.14159274f;

    public static float Magnitude(Quaternion q) { return Mathf.Sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w); }

    public static Quaternion Conjugate(Quaternion q) { return new Quaternion(-q.x, -q.y, -q.z, q.w); }

    public static Quaternion Log(Quaternion q)
    {
        if (Mathf.Abs(q.w) < 1.0f)
        {
            float theta = Mathf.Acos(q.w), s = Mathf.Sin(theta);
            if (Mathf.Abs(s) > 0.0001f)
            {
                float k = theta / s;
                return new Quaternion(q.x * k, q.y * k, q.z * k, 0.0f);
            }
        }
        return new Quaternion(q.x, q.y, q.z, 0.0f);
    }

    public static Quaternion Exp(Quaternion q)
    {
        float theta = Mathf.Sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
        float s = Mathf.Sin(theta), c = Mathf.Cos(theta);
        if (Mathf.Abs(s) > 0.0001f)
        {
            float k = s / theta;
            return new Quaternion(q.x * k, q.y * k, q.z * k, c);
        }
        return new Quaternion(q.x, q.y, q.z, c);
    }

    public static Quaternion SlerpUnflipped(Quaternion p, Quaternion q, float t)
    {
        float d = Quaternion.Dot(p, q);
        float s0, s1;
        if (1.0f + d > 0.00001f)
        {
            if (1.0f - d > 0.00001f)
            {
                float theta = Mathf.Acos(d), k = 1.0f / Mathf.Sin(theta);
                s0 = Mathf.Sin((1.0f - t) * theta) * k;
                s1 = Mathf.Sin(t * theta) * k;
            }
            else
            {
                s0 = 1.0f - t;
                s1 = t;
            }
            return new Quaternion(s0 * p.x + s1 * q.x, s0 * p.y + s1 * q.y, s0 * p.z + s1 * q.z, s0 * p.w + s1 * q.w);
        }
        // Nearly opposite: turn through the quaternion perpendicular to p.
        s0 = Mathf.Sin((1.0f - t) * kPi * 0.5f);
        s1 = Mathf.Sin(t * kPi * 0.5f);
        return new Quaternion(s0 * p.x - s1 * p.y, s0 * p.y + s1 * p.x, s0 * p.z - s1 * p.w, s0 * p.w + s1 * p.z);
    }

    public static Quaternion SquadControl(Quaternion prev, Quaternion cur, Quaternion next)
    {
        Quaternion inv = Conjugate(cur);
        Quaternion l1 = Log(inv * prev), l2 = Log(inv * next);
        Quaternion e = Exp(new Quaternion((l1.x + l2.x) * -0.25f, (l1.y + l2.y) * -0.25f, (l1.z + l2.z) * -0.25f,
                                          (l1.w + l2.w) * -0.25f));
        return cur * e;
    }

    public static Quaternion Squad(float t, Quaternion p, Quaternion q, Quaternion a, Quaternion b)
    {
        return SlerpUnflipped(SlerpUnflipped(p, q, t), SlerpUnflipped(a, b, t), 2.0f * t * (1.0f - t));
    }

    // Ease-in over [0, k1), even speed over [k1, k2), ease-out over [k2, 1]. A segment without an ease-in
    // or ease-out (k1 = 0, k2 = 1) has no sine part there, so nothing divides by a zero length.
    public static float SineEase(float t, float k1, float k2)
    {
        float twoOverPi = 2.0f / kPi;
        float f = k1 * twoOverPi + k2 - k1 + (1.0f - k2) * twoOverPi;
        float s;
        if (t < k1)
            s = k1 * twoOverPi * (Mathf.Sin((t / k1) * kPi / 2.0f - kPi / 2.0f) + 1.0f);
        else if (t < k2)
            s = 2.0f * k1 / kPi + t - k1;
        else if (1.0f - k2 > 0.0f)
            s = 2.0f * k1 / kPi + k2 - k1 + (1.0f - k2) * twoOverPi * Mathf.Sin(((t - k2) / (1.0f - k2)) * kPi / 2.0f);
        else
            s = 2.0f * k1 / kPi + k2 - k1;
        return f != 0.0f ? s / f : t;
    }

    void Main() { }
}
