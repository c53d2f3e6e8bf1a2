// Scripts that drive animation components, their states and clip events, and skinned renderers; each
// probe returns what it saw, one "key=value" item after another.
using System;
using System.Collections.Generic;
using KreloEngine;

// Receives the clip event "OnStep": logs what the event shows inside the handler and keeps it.
public class StepReceiver : MonoBehaviour
{
    public static AnimationEvent kept;

    void OnStep(AnimationEvent e)
    {
        kept = e;
        string changed;
        try { e.functionName = "Other"; changed = "none"; }
        catch (KreloException x) { changed = x.Message; }
        Debug.Log("step " + name + ": " + e.functionName + " data=" + e.data + " time=" + e.time + " options=" + e.messageOptions +
                  " state=" + e.animationState.name + "@" + e.animationState.time + " write=" + changed);
    }
}

// A second receiver of the same message on the same game object.
public class StepCounter : MonoBehaviour
{
    public static int count;
    void OnStep(AnimationEvent e) { count++; }
}

public static class AnimationProbes
{
    public static void Collect()
    {
        StepReceiver.kept = null;
        GC.Collect();
        GC.WaitForPendingFinalizers();
    }

    static string Caught(Action action)
    {
        try { action(); return "none"; }
        catch (Exception e) { return e.GetType().Name + ":" + e.Message; }
    }

    // A clip moving the local x from 0 to `to` over `length` seconds.
    public static AnimationClip Moving(float length, float to)
    {
        AnimationClip clip = new AnimationClip();
        float slope = to / length;
        clip.SetCurve("", typeof(Transform), "localPosition.x", new AnimationCurve(new Keyframe(0, 0, slope, slope), new Keyframe(length, to, slope, slope)));
        return clip;
    }

    static string Names(Animation a)
    {
        List<string> names = new List<string>();
        foreach (AnimationState state in a)
            names.Add(state.name);
        return string.Join(",", names.ToArray());
    }

    public static string Component(GameObject go)
    {
        Animation a = go.animation;
        a.AddClip(Moving(2, 4), "walk");
        a.AddClip(Moving(4, 8), "run");
        string s = "clips=" + a.GetClipCount() + " states=" + Names(a) + " default=" + (a.clip == null);

        // Enumeration past the ends
        System.Collections.IEnumerator e = a.GetEnumerator();
        s += " before=" + Caught(() => { object o = e.Current; });
        while (e.MoveNext()) { }
        s += " after=" + Caught(() => { object o = e.Current; });

        // States through handles: two lookups, one native state
        AnimationState walk = a["walk"], again = a["walk"];
        s += " handles=" + ((object)walk != (object)again) + "," + (walk == again) + " missing=" + (a["none"] == null);
        walk.normalizedTime = 0.5f;
        AnimationState run = a["run"];
        s += " walkTime=" + walk.time + " runSpeed=" + run.normalizedSpeed + " length=" + run.length;
        run.normalizedSpeed = 0.5f;
        s += " runSpeed2=" + run.speed;

        // Playing by name
        s += " playNone=" + a.Play("none") + "," + a.isPlaying;
        s += " play=" + a.Play("walk") + "," + a.isPlaying + "," + a.IsPlaying("walk") + "," + a.IsPlaying("run") + "," + walk.enabled;
        a.Sample();
        s += " x=" + go.transform.localPosition.x;
        a.Stop("walk");
        s += " stopped=" + a.IsPlaying("walk");

        // Queued states are clones of their source
        AnimationState queued = a.PlayQueued("run", QueueMode.PlayNow);
        s += " queued=" + queued.name + "," + (queued == run) + " queuedNone=" + (a.PlayQueued("none") == null);
        a.Stop();
        s += " stopAll=" + a.isPlaying;

        // Wrap mode reaches every state; fields read back
        a.wrapMode = WrapMode.Loop;
        s += " wrap=" + a.wrapMode + "," + walk.wrapMode + "," + run.wrapMode;
        walk.layer = 3; walk.weight = 0.25f; walk.blendMode = AnimationBlendMode.Additive; walk.name = "stroll";
        s += " fields=" + walk.layer + "," + walk.weight + "," + walk.blendMode + "," + a["stroll"].name + " clipOf=" + (walk.clip != null);
        s += " mixNull=" + Caught(() => walk.AddMixingTransform(null)).Split(':')[0];
        a.animatePhysics = true; a.playAutomatically = false;
        s += " flags=" + a.animatePhysics + "," + a.playAutomatically;
        a.clip = walk.clip;
        s += " defaultPlay=" + a.Play();
        a.clip = null;
        s += " noDefault=" + a.Play();
        a.RemoveClip("run");
        s += " removed=" + a.GetClipCount() + ":" + Names(a);
        return s;
    }

    // A state handle stays usable after its component is destroyed.
    public static string Outlives(GameObject go)
    {
        Animation a = go.animation;
        a.AddClip(Moving(2, 4), "walk");
        AnimationState walk = a["walk"];
        DestroyComponent(a);
        walk.time = 1.5f;
        return "time=" + walk.time + " length=" + walk.length + " name=" + walk.name + " clip=" + (walk.clip == null) + " gone=" + Caught(() => a.Play()).Split(':')[0];
    }

    static void DestroyComponent(Animation a) { KreloEngine.Object.DestroyImmediate(a); }

    public static string NewEvent()
    {
        AnimationEvent e = new AnimationEvent();
        string s = "time=" + e.time + " name=[" + e.functionName + "] data=[" + e.data + "] options=" + e.messageOptions + " state=" + (e.animationState == null);
        e.time = 0.5f; e.functionName = "OnStep"; e.data = "left"; e.messageOptions = 1;
        s += " set=" + e.time + "," + e.functionName + "," + e.data + "," + e.messageOptions;
        return s;
    }

    // A clip with a step event at 0.5 s (added from script) on the receiver's animation.
    public static void AddSteps(GameObject go)
    {
        AnimationClip clip = Moving(1, 1);
        AnimationEvent e = new AnimationEvent();
        e.time = 0.5f; e.functionName = "OnStep"; e.data = "left"; e.messageOptions = 1;
        clip.AddEvent(e);
        e.data = "changed after adding";
        go.animation.AddClip(clip, "steps");
        go.animation.Play("steps");
    }

    public static string AfterSteps()
    {
        AnimationEvent e = StepReceiver.kept;
        return "count=" + StepCounter.count + " read=" + Caught(() => { string n = e.functionName; }) + " write=" + Caught(() => e.data = "x");
    }

    public static string Skinned(GameObject go, Mesh mesh)
    {
        SkinnedMeshRenderer r = (SkinnedMeshRenderer)go.GetComponent(typeof(SkinnedMeshRenderer));
        string s = "mesh=" + (r.sharedMesh == null) + " quality=" + r.quality + " normals=" + r.skinNormals + " offscreen=" + r.updateWhenOffscreen + " bones=" + r.bones.Length;
        r.sharedMesh = mesh;
        r.quality = SkinQuality.Bone2;
        r.skinNormals = false;
        r.updateWhenOffscreen = true;
        Transform child = new GameObject("Bone").transform;
        r.bones = new Transform[] { go.transform, null, child };
        Transform[] bones = r.bones;
        s += " set=" + (r.sharedMesh == mesh) + "," + r.quality + "," + r.skinNormals + "," + r.updateWhenOffscreen;
        s += " bones=" + bones.Length + ":" + bones[0].name + "," + (bones[1] == null) + "," + bones[2].name;
        r.bones = null;
        r.sharedMesh = null;
        s += " cleared=" + r.bones.Length + "," + (r.sharedMesh == null);
        KreloEngine.Object.DestroyImmediate(child.gameObject);
        return s;
    }
}

// Destroys its own game object from the clip event's handler.
public class StepDestroyer : MonoBehaviour
{
    void OnStep(AnimationEvent e) { KreloEngine.Object.DestroyImmediate(gameObject); }
}
