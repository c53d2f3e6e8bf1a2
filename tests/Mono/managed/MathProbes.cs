// Math value types from scripts: each probe runs one managed member (operators included) so that the
// tests can hold its result against the native math library or a closed form.
using System;
using KreloEngine;

public static class MathProbes
{
    public static Vector3 Rotate(Quaternion q, Vector3 v) { return q * v; }
    public static Quaternion Product(Quaternion a, Quaternion b) { return a * b; }
    public static Quaternion Euler(Vector3 degrees) { return Quaternion.Euler(degrees); }
    public static Quaternion EulerXYZ(float x, float y, float z) { return Quaternion.Euler(x, y, z); }
    public static Vector3 EulerAngles(Quaternion q) { return q.eulerAngles; }
    public static Quaternion SetEulerAngles(Vector3 degrees)
    {
        Quaternion q = new Quaternion(5f, 6f, 7f, 8f);
        q.eulerAngles = degrees;
        return q;
    }
    public static float Angle(Quaternion a, Quaternion b) { return Quaternion.Angle(a, b); }
    public static float Dot(Quaternion a, Quaternion b) { return Quaternion.Dot(a, b); }
    public static Quaternion LookRotation(Vector3 forward, Vector3 up) { return Quaternion.LookRotation(forward, up); }
    public static Quaternion LookRotationDefault(Vector3 forward) { return Quaternion.LookRotation(forward); }
    public static Quaternion QSlerp(Quaternion a, Quaternion b, float t) { return Quaternion.Slerp(a, b, t); }
    public static Quaternion QLerp(Quaternion a, Quaternion b, float t) { return Quaternion.Lerp(a, b, t); }

    public static Vector3 V3Slerp(Vector3 a, Vector3 b, float t) { return Vector3.Slerp(a, b, t); }
    public static Vector3 V3Lerp(Vector3 a, Vector3 b, float t) { return Vector3.Lerp(a, b, t); }
    public static Vector4 V4Lerp(Vector4 a, Vector4 b, float t) { return Vector4.Lerp(a, b, t); }
    public static Vector3 Normalize(Vector3 v) { return Vector3.Normalize(v); }
    public static Vector3 Normalized(Vector3 v) { return v.normalized; }
    public static float Magnitude(Vector3 v) { return v.magnitude; }
    public static string Vector3Arithmetic(Vector3 a, Vector3 b, float d)
    {
        Vector3[] r = { a + b, a - b, -a, a * d, d * a, a / d };
        string[] parts = new string[r.Length];
        for (int i = 0; i < r.Length; ++i)
            parts[i] = r[i].x + "," + r[i].y + "," + r[i].z;
        return string.Join(" ", parts) + " " + a.sqrMagnitude;
    }
    public static string Vector2Arithmetic(Vector2 a, Vector2 b, float d)
    {
        Vector2[] r = { a + b, a - b, -a, a * d };
        string[] parts = new string[r.Length];
        for (int i = 0; i < r.Length; ++i)
            parts[i] = r[i].x + "," + r[i].y;
        return string.Join(" ", parts) + " " + a.sqrMagnitude + " " + Vector2.SqrMagnitude(b);
    }
    public static string Vector4Arithmetic(Vector4 a, Vector4 b, float d)
    {
        Vector4 s = a + b, m = a * d;
        return s.x + "," + s.y + "," + s.z + "," + s.w + " " + m.x + "," + m.y + "," + m.z + "," + m.w;
    }
    public static string Directions()
    {
        Vector3[] r = { Vector3.zero, Vector3.one, Vector3.forward, Vector3.back, Vector3.up, Vector3.down, Vector3.right, Vector3.left };
        string[] parts = new string[r.Length];
        for (int i = 0; i < r.Length; ++i)
            parts[i] = r[i].x + "," + r[i].y + "," + r[i].z;
        return string.Join(" ", parts);
    }

    public static bool Vector2Equal(Vector2 a, Vector2 b) { return a == b; }
    public static bool Vector2Equals(Vector2 a, Vector2 b) { return a.Equals(b); }
    public static string Vector2Index(Vector2 v, int i)
    {
        try { return v[i].ToString(); }
        catch (IndexOutOfRangeException) { return "IndexOutOfRangeException"; }
    }
    public static Vector3 Widen(Vector2 v) { return v; }
    public static Vector2 Narrow(Vector3 v) { return v; }
    public static string EqualsForeign(Vector3 v)
    {
        return v.Equals(null) + " " + v.Equals(new Vector2(v.x, v.y)) + " " + v.Equals(v) + " " +
               new Quaternion(1, 2, 3, 4).Equals(new Vector4(1, 2, 3, 4)) + " " + new Vector4(1, 2, 3, 4).Equals(new Quaternion(1, 2, 3, 4));
    }
    public static int HashV2(Vector2 v) { return v.GetHashCode(); }
    public static int HashV3(Vector3 v) { return v.GetHashCode(); }
    public static int HashV4(Vector4 v) { return v.GetHashCode(); }
    public static int HashQ(Quaternion q) { return q.GetHashCode(); }
    public static int HashRect(Rect r) { return r.GetHashCode(); }

    public static Matrix4x4 TRS(Vector3 p, Quaternion q, Vector3 s) { return Matrix4x4.TRS(p, q, s); }
    public static Matrix4x4 Multiply(Matrix4x4 a, Matrix4x4 b) { return a * b; }
    public static Matrix4x4 Inverse(Matrix4x4 m) { return m.inverse; }
    public static Matrix4x4 Transpose(Matrix4x4 m) { return m.transpose; }
    public static Matrix4x4 Identity() { return Matrix4x4.identity; }
    public static Vector3 MultiplyPoint(Matrix4x4 m, Vector3 v) { return m.MultiplyPoint(v); }
    public static Vector3 MultiplyVector(Matrix4x4 m, Vector3 v) { return m.MultiplyVector(v); }

    public static float Call(string name, float a, float b, float c)
    {
        switch (name)
        {
            case "Sin": return Mathf.Sin(a);
            case "Cos": return Mathf.Cos(a);
            case "Acos": return Mathf.Acos(a);
            case "Sqrt": return Mathf.Sqrt(a);
            case "Abs": return Mathf.Abs(a);
            case "Min": return Mathf.Min(a, b);
            case "Max": return Mathf.Max(a, b);
            case "MinInt": return Mathf.Min((int)a, (int)b);
            case "MaxInt": return Mathf.Max((int)a, (int)b);
            case "Floor": return Mathf.Floor(a);
            case "Round": return Mathf.Round(a);
            case "Clamp": return Mathf.Clamp(a, b, c);
            case "Clamp01": return Mathf.Clamp01(a);
            case "Lerp": return Mathf.Lerp(a, b, c);
            case "SmoothStep": return Mathf.SmoothStep(a, b, c);
            case "Approximately": return Mathf.Approximately(a, b) ? 1f : 0f;
            case "Repeat": return Mathf.Repeat(a, b);
        }
        throw new ArgumentException(name);
    }
    // One step; the velocity is returned in the second component
    public static Vector2 SmoothDamp(float current, float target, float velocity, float smoothTime, float maxSpeed, float deltaTime)
    {
        float output = Mathf.SmoothDamp(current, target, ref velocity, smoothTime, maxSpeed, deltaTime);
        return new Vector2(output, velocity);
    }

    public static string RectCase(Rect r, string op, float value, Vector2 p)
    {
        switch (op)
        {
            case "xMin": r.xMin = value; break;
            case "yMin": r.yMin = value; break;
            case "xMax": r.xMax = value; break;
            case "yMax": r.yMax = value; break;
            case "contains": return r.Contains(p).ToString();
            case "edges": return r.xMin + " " + r.yMin + " " + r.xMax + " " + r.yMax;
        }
        return r.x + " " + r.y + " " + r.width + " " + r.height;
    }
    public static string RectCompare(Rect a, Rect b) { return (a != b) + " " + (a == b) + " " + a.Equals(b) + " " + new Rect(a).Equals(a); }
    public static string Offset(int left, int right, int top, int bottom, Rect r)
    {
        RectOffset o = new RectOffset();
        o.left = left; o.right = right; o.top = top; o.bottom = bottom;
        Rect a = o.Add(r);
        return a.x + " " + a.y + " " + a.width + " " + a.height + " " + o.horizontal + " " + o.vertical;
    }
    public static string Colors()
    {
        Color c = new Color(0.2f, 0.4f, 0.6f);
        Vector4 v = c;
        Color back = v;
        Color r = Color.red, w = Color.white, k = Color.black, o = new Color(2f, -1f, 0.5f, 3f);
        return c.a + " " + (back.r == c.r && back.g == c.g && back.b == c.b && back.a == c.a) + " " +
               r.r + r.g + r.b + r.a + " " + w.r + w.g + w.b + w.a + " " + k.r + k.g + k.b + k.a + " " + o.r + "," + o.g + "," + o.b + "," + o.a;
    }
    public static string TreeCompare(float a, float b)
    {
        TreeInstance x = new TreeInstance(), y = new TreeInstance();
        x.temporaryDistance = a;
        y.temporaryDistance = b;
        return x.CompareTo(y) + " " + y.CompareTo(x);
    }
    public static string TreeCompareForeign()
    {
        try { return new TreeInstance().CompareTo(new Vector3()).ToString(); }
        catch (InvalidCastException) { return "InvalidCastException"; }
    }
    public static string Texts()
    {
        Bounds b = new Bounds();
        b.center = new Vector3(1, 2, 3);
        Ray r = new Ray();
        r.direction = Vector3.forward;
        return new Vector2(1, 2) + "|" + new Vector3(1, 2, 3) + "|" + new Vector4(1, 2, 3, 4) + "|" + Quaternion.identity + "|" +
               new Color(1, 0, 0) + "|" + new Rect(1, 2, 3, 4) + "|" + b + "|" + r + "|" + Matrix4x4.identity.ToString().Length;
    }
}

// The internal calls that have no managed caller in the player, each made directly (ref and out
// arguments included) and its result handed back by value.
public static class NativeOnlyProbes
{
    public static Quaternion AngleAxis(float degrees, Vector3 axis) { return Quaternion.INTERNAL_CALL_AngleAxis(degrees, ref axis); }
    public static Quaternion AxisAngle(Vector3 axis, float radians) { return Quaternion.INTERNAL_CALL_AxisAngle(ref axis, radians); }
    public static Quaternion FromToRotation(Vector3 from, Vector3 to) { return Quaternion.INTERNAL_CALL_FromToRotation(ref from, ref to); }
    public static Quaternion Inverse(Quaternion q) { return Quaternion.INTERNAL_CALL_Inverse(ref q); }
    // The axis in x, y, z and the angle in w
    public static Vector4 ToAxisAngle(Quaternion q)
    {
        Vector3 axis = new Vector3(9, 9, 9);
        float angle = 9;
        Quaternion.INTERNAL_CALL_Internal_ToAxisAngleRad(ref q, out axis, out angle);
        return new Vector4(axis.x, axis.y, axis.z, angle);
    }
    public static float[] OrthoNormalize2(Vector3 normal, Vector3 tangent)
    {
        Vector3.INTERNAL_CALL_Internal_OrthoNormalize2(ref normal, ref tangent);
        return new float[] { normal.x, normal.y, normal.z, tangent.x, tangent.y, tangent.z };
    }
    public static float[] OrthoNormalize3(Vector3 normal, Vector3 tangent, Vector3 binormal)
    {
        Vector3.INTERNAL_CALL_Internal_OrthoNormalize3(ref normal, ref tangent, ref binormal);
        return new float[] { normal.x, normal.y, normal.z, tangent.x, tangent.y, tangent.z, binormal.x, binormal.y, binormal.z };
    }
    public static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadians, float maxMagnitude)
    {
        return Vector3.INTERNAL_CALL_RotateTowards(ref current, ref target, maxRadians, maxMagnitude);
    }
    public static bool Invert(Matrix4x4 m) { Matrix4x4 dest; return Matrix4x4.INTERNAL_CALL_Invert(ref m, out dest); }
    public static Matrix4x4 InvertInto(Matrix4x4 m, Matrix4x4 dest) { Matrix4x4.INTERNAL_CALL_Invert(ref m, out dest); return dest; }
    public static bool IsIdentity(Matrix4x4 m) { return m.isIdentity; }
    public static Matrix4x4 Ortho(float l, float r, float b, float t, float n, float f) { return Matrix4x4.INTERNAL_CALL_Ortho(l, r, b, t, n, f); }
    public static Matrix4x4 Perspective(float fov, float aspect, float n, float f) { return Matrix4x4.INTERNAL_CALL_Perspective(fov, aspect, n, f); }
    public static bool Contains(Bounds b, Vector3 p) { return Bounds.INTERNAL_CALL_Internal_Contains(ref b, ref p); }
    public static float SqrDistance(Bounds b, Vector3 p) { return Bounds.INTERNAL_CALL_Internal_SqrDistance(ref b, ref p); }
    // Hit (1 or 0) in x and the distance in y
    public static Vector2 IntersectRay(Ray r, Bounds b)
    {
        float distance = 123;
        bool hit = Bounds.INTERNAL_CALL_Internal_IntersectRay(ref r, ref b, out distance);
        return new Vector2(hit ? 1 : 0, distance);
    }
    public static int ClosestPowerOfTwo(int value) { return Mathf.INTERNAL_CALL_ClosestPowerOfTwo(value); }
    public static float PerlinNoise(float x, float y) { return Mathf.INTERNAL_CALL_PerlinNoise(x, y); }
    public static Vector3 InverseTransformPoint(Transform t, Vector3 p) { return Transform.INTERNAL_CALL_InverseTransformPoint(t, ref p); }
    public static Vector3 InverseTransformDirection(Transform t, Vector3 d) { return Transform.INTERNAL_CALL_InverseTransformDirection(t, ref d); }
    public static bool IsChildOf(Transform t, Transform parent) { return Transform.INTERNAL_CALL_IsChildOf(t, parent); }
    public static void DetachChildren(Transform t) { Transform.INTERNAL_CALL_DetachChildren(t); }
    public static Transform Find(Transform t, string name) { return Transform.INTERNAL_CALL_Find(t, name); }
    public static int RandomRangeInt(int min, int max) { return KreloEngine.Random.INTERNAL_CALL_RandomRangeInt(min, max); }
    public static Vector2 UnitCircle() { Vector2 v = new Vector2(9, 9); KreloEngine.Random.INTERNAL_CALL_GetRandomUnitCircle(out v); return v; }
}

// The random generator's value-type getters, read from script code.
public static class RandomProbes
{
    public static Vector3 OnUnitSphere() { return KreloEngine.Random.onUnitSphere; }
    public static Vector3 InsideUnitSphere() { return KreloEngine.Random.insideUnitSphere; }
    public static Quaternion Rotation() { return KreloEngine.Random.rotation; }
}
