// Clips sampled from scripts: a clip made in code or read from the data (ClipSampler's field) is sampled
// onto the behaviour's hierarchy (Root, Root/Arm, Root/Arm/Hand) and what the transforms and the
// behaviour's own float field show is returned or logged.
using System;
using KreloEngine;

public class ClipSampler : MonoBehaviour
{
    public AnimationClip clip;
    public float level;

    static string V(Vector3 v) { return v.x + "," + v.y + "," + v.z; }

    public string SampleAt(AnimationClip sampled, float[] times)
    {
        Transform arm = transform.GetChild(0);
        Transform hand = arm.GetChild(0);
        string s = "";
        foreach (float t in times)
        {
            gameObject.SampleAnimation(sampled, t);
            Quaternion r = arm.localRotation;
            s += (s.Length == 0 ? "" : " ") + t + ":" + V(hand.localPosition) + "/" + V(arm.localScale) + "/" +
                 Math.Round(r.y, 4) + "," + Math.Round(r.w, 4) + "/" + level;
        }
        return s;
    }

    void Start()
    {
        if (clip != null)
            Debug.Log("sampled: length=" + clip.length + " rate=" + clip.frameRate + " " + SampleAt(clip, new float[] { 0, 0.5f, 1, 3 }));
    }
}

// Logs once, at 1.5 s, whether its game object's animation still plays and where the clip left it.
public class ClipWatcher : MonoBehaviour
{
    bool logged;

    void Update()
    {
        if (logged || Time.time < 1.5f)
            return;
        logged = true;
        Vector3 p = transform.localPosition;
        Debug.Log("after the clip: playing=" + animation.isPlaying + " x=" + p.x + "," + p.y + "," + p.z);
    }
}

// A behaviour class without a script asset: clip curves for it are refused.
public class UnlistedScript : MonoBehaviour
{
    public float value;
}

public static class ClipProbes
{
    static string Caught(Action action)
    {
        try { action(); return "none"; }
        catch (Exception e) { return e.GetType().Name; }
    }

    public static string InCode(ClipSampler sampler)
    {
        AnimationClip clip = new AnimationClip();
        string s = "empty=" + clip.length + "," + clip.frameRate;
        clip.SetCurve("Arm/Hand", typeof(Transform), "localPosition.x", new AnimationCurve(new Keyframe(0, 0, 2, 2), new Keyframe(2, 4, 2, 2)));
        clip.SetCurve("Arm", typeof(Transform), "m_LocalScale.y", new AnimationCurve(new Keyframe(0, 1, 1, 1), new Keyframe(1, 2, 1, 1)));
        clip.SetCurve("", typeof(ClipSampler), "level", new AnimationCurve(new Keyframe(0, 10, 10, 10), new Keyframe(2, 30, 10, 10)));
        s += " length=" + clip.length;
        s += " " + sampler.SampleAt(clip, new float[] { 0.5f, 2, 5 });
        clip.SetCurve("", typeof(UnlistedScript), "value", new AnimationCurve(new Keyframe(0, 1), new Keyframe(4, 1)));
        s += " unlisted=" + clip.length;
        s += " nullType=" + Caught(() => clip.SetCurve("", null, "x", null));
        s += " nullClip=" + Caught(() => sampler.gameObject.SampleAnimation(null, 0));
        clip.SetCurve("", typeof(ClipSampler), "level", null);
        s += " removed=" + clip.length;
        clip.ClearCurves();
        s += " cleared=" + clip.length;
        return s;
    }
}
