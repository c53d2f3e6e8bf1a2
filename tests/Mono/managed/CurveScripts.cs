// Float curves from scripts: keys, evaluation, wrap modes and index errors (CurveProbes), and behaviours
// whose curve fields are stored and read back (CurveHolder).
using System;
using KreloEngine;

[Serializable]
public class CurveBox
{
    public AnimationCurve inside;
    public int tag = 3;
}

public class CurveHolder : MonoBehaviour
{
    public AnimationCurve curve;
    public AnimationCurve unset;
    public float after = 2.5f;
    public CurveBox box;
    [NonSerialized] public AnimationCurve notStored;

    public void Fill()
    {
        curve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 1), new Keyframe(2, 0, -1, -1));
        curve.postWrapMode = WrapMode.Loop;
        curve.preWrapMode = WrapMode.PingPong;
        unset = null;
        box = new CurveBox();
        box.inside = new AnimationCurve(new Keyframe(0, 10), new Keyframe(4, 30));
        after = 7.25f;
    }

    public static string Describe(AnimationCurve c)
    {
        if (c == null) return "null";
        string s = c.length + ":" + c.preWrapMode + "/" + c.postWrapMode;
        foreach (Keyframe k in c.keys)
            s += " (" + k.time + "," + k.value + "," + k.inSlope + "," + k.outSlope + ")";
        return s;
    }

    public string Report()
    {
        return Describe(curve) + " | " + Describe(unset) + " | " + after + " | " +
               (box == null ? "null" : Describe(box.inside) + " tag=" + box.tag) + " | " +
               (curve != null && curve.length > 0 ? curve.Evaluate(0.5f) + "," + curve.Evaluate(2.5f) : "-");
    }
}

// The older shape of CurveHolder's records: only the float.
public class OlderCurveHolder : MonoBehaviour
{
    public float after = 4.5f;
}

public static class CurveProbes
{
    static string Caught(Action action)
    {
        try { action(); return "none"; }
        catch (Exception e) { return e.GetType().Name + (e.Message.Length == 0 ? "" : ":" + e.Message); }
    }

    public static string Keys()
    {
        string s = "";
        AnimationCurve empty = new AnimationCurve();
        s += "empty=" + empty.length + "," + empty.Evaluate(3);
        AnimationCurve curve = new AnimationCurve(new Keyframe(1, 1), new Keyframe(0, 0));
        s += " sorted=" + curve[0].time + "," + curve[1].time;
        s += " half=" + curve.Evaluate(0.5f) + " quarter=" + curve.Evaluate(0.25f) + " before=" + curve.Evaluate(-1) + " after=" + curve.Evaluate(9);
        s += " same=" + curve.AddKey(new Keyframe(1, 5)) + "," + curve.length + "," + curve[1].value;
        s += " wrap=" + curve.preWrapMode + "," + curve.postWrapMode;
        curve.postWrapMode = WrapMode.Loop;
        s += " loop=" + curve.postWrapMode + "," + (curve.Evaluate(1.25f) == curve.Evaluate(0.25f));
        curve.preWrapMode = WrapMode.Once;
        s += " once=" + curve.preWrapMode;
        s += " smooth=" + curve.AddKey(2, 0) + "," + curve[1].inSlope + "," + curve[2].outSlope;
        s += " moved=" + curve.MoveKey(0, new Keyframe(3, 4)) + "," + curve[2].time + "," + curve[2].value;
        curve.RemoveKey(0);
        s += " removed=" + curve.length + "," + curve[0].time;
        curve.SmoothTangents(0, 0);
        s += " tangent=" + curve[0].outSlope;
        s += " badIndex=" + Caught(() => curve.RemoveKey(5)) + "," + Caught(() => { Keyframe k = curve[-1]; }) + "," +
             Caught(() => curve.MoveKey(2, new Keyframe(0, 0))) + "," + Caught(() => curve.SmoothTangents(7, 0));
        curve.keys = new Keyframe[] { new Keyframe(5, 1), new Keyframe(2, 2), new Keyframe(3, 3) };
        Keyframe[] back = curve.keys;
        s += " setKeys=" + back.Length + ":" + back[0].time + "," + back[1].time + "," + back[2].time;
        curve.keys = null;
        s += " nullKeys=" + curve.length;
        return s;
    }

    // Curves made and dropped: their finalizers free the native curves.
    public static int Churn(int count)
    {
        for (int i = 0; i < count; ++i)
            new AnimationCurve(new Keyframe(0, i), new Keyframe(1, i));
        GC.Collect();
        GC.WaitForPendingFinalizers();
        return count;
    }
}

// Logs its stored curves when it starts (the player's process tests read them from its output).
public class CurveReporter : CurveHolder
{
    void Start() { Debug.Log("curves: " + Report()); }
}
