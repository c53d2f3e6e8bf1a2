// Static helpers of the script API tests: each runs one script-side case and answers a text.
using System;
using System.Collections;
using System.Collections.Generic;
using KreloEngine;
using ScriptArray = KreloScript.Lang.Array;

public static class ApiProbes
{
    static string Try(Func<string> body)
    {
        try { return body(); }
        catch (NullReferenceException e) { return e.GetType().Name; }
        catch (Exception e) { return e.GetType().Name + ": " + e.Message; }
    }

    public static string Names(KreloEngine.Object[] objects)
    {
        if (objects == null)
            return "null";
        List<string> names = new List<string>();
        foreach (KreloEngine.Object o in objects)
            names.Add(o.name);
        names.Sort(StringComparer.Ordinal);
        return objects.GetType().GetElementType().Name + ":" + string.Join(",", names.ToArray());
    }

    public static string Find(int mode)
    {
        Type type = typeof(MessageReceiver);
        switch (mode)
        {
        case 0: return Names(KreloEngine.Object.FindObjectsOfTypeIncludingAssets(type));
        case 1: return Names(KreloEngine.Object.FindObjectsOfType(type));
        case 2: return Names(KreloEngine.Object.FindObjectsOfTypeAll(type));
        default: return Names(KreloEngine.Object.FindObjectsOfType(typeof(string)));
        }
    }

    public static string Lookups(GameObject go)
    {
        List<string> found = new List<string>();
        found.Add(go.GetComponent(typeof(MonoBehaviour)).GetType().Name);
        found.Add(go.GetComponent(typeof(IProbeMarker)) == null ? "no marker" : "marker");
        found.Add(go.GetComponent("MarkedReceiver") == null ? "no MarkedReceiver" : "MarkedReceiver");
        found.Add(go.GetComponent("Transform").GetType().Name);
        found.Add(go.GetComponent(typeof(Camera)) == null ? "no Camera" : "Camera");
        found.Add(go.GetComponents(typeof(MessageReceiver)).Length.ToString());
        found.Add(go.GetComponents(typeof(Component)).GetType().GetElementType().Name);
        found.Add(go.AddComponent("NoSuchComponent") == null ? "add refused" : "added");
        return string.Join(" ", found.ToArray());
    }

    // More classes than the look-up keeps answers for, each asked twice running, in two rounds: every
    // answer names the component found (or "none"), a "!" marks one that differs from the class's first.
    public static string LookupsOverManyClasses(GameObject go)
    {
        Type[] types = { typeof(Transform), typeof(Component), typeof(Behaviour), typeof(MonoBehaviour), typeof(MessageReceiver),
                         typeof(MarkedReceiver), typeof(IProbeMarker), typeof(Camera), typeof(Light), typeof(Renderer),
                         typeof(MeshRenderer), typeof(MeshFilter), typeof(Collider), typeof(BoxCollider), typeof(Rigidbody),
                         typeof(AudioSource), typeof(AudioListener), typeof(Animation), typeof(GUILayer), typeof(Skybox),
                         typeof(LineRenderer), typeof(Projector), typeof(CharacterController), typeof(ApiProbes) };
        List<string> found = new List<string>();
        string[] first = new string[types.Length];
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < types.Length; ++i)
                for (int ask = 0; ask < 2; ++ask)
                {
                    Component c = go.GetComponent(types[i]);
                    string name = c == null ? "none" : c.GetType().Name;
                    if (round == 0 && ask == 0)
                    {
                        first[i] = name;
                        found.Add(name);
                    }
                    else if (name != first[i])
                        found.Add(types[i].Name + "!" + name);
                }
        return string.Join(" ", found.ToArray());
    }

    // Logging a null message: Log writes the fixed text, the warning and error forms raise.
    public static string NullLogs()
    {
        KreloEngine.Object context = null;
        return "log=" + Try(() => { Debug.Log(null); return "none"; }) +
               " logWithContext=" + Try(() => { Debug.Log(null, context); return "none"; }) +
               " warning=" + Try(() => { Debug.LogWarning(null); return "none"; }) +
               " warningWithContext=" + Try(() => { Debug.LogWarning(null, context); return "none"; }) +
               " error=" + Try(() => { Debug.LogError(null); return "none"; }) +
               " errorWithContext=" + Try(() => { Debug.LogError(null, context); return "none"; });
    }

    // Messages with no receiver, through every form and option: nothing is logged.
    public static void SendToNobody(GameObject go)
    {
        go.SendMessage("Nobody");
        go.SendMessage("Nobody", 1, SendMessageOptions.RequireReceiver);
        go.SendMessage("Nobody", 1, SendMessageOptions.DontRequireReceiver);
        go.SendMessageUpwards("Nobody", null, SendMessageOptions.RequireReceiver);
        go.BroadcastMessage("Nobody", null, SendMessageOptions.DontRequireReceiver);
        go.transform.SendMessage("Nobody");
    }

    public static string CompareWithNull(KreloEngine.Object live, KreloEngine.Object dead)
    {
        return (dead == null) + " " + (null == dead) + " " + (dead == (KreloEngine.Object)null) + " " + (live == null) + " " +
               (live != dead) + " " + (dead ? "alive" : "dead") + " " + live.Equals(live);
    }

    // Calls on a destroyed behaviour and game object, and misuse, each raising.
    public static string DeadCalls(MonoBehaviour dead, GameObject deadObject, GameObject live)
    {
        List<string> results = new List<string>();
        results.Add(Try(() => { dead.Invoke("A", 0); return "ok"; }));
        results.Add(Try(() => { dead.StartCoroutine("A"); return "ok"; }));
        results.Add(Try(() => dead.enabled.ToString()));
        results.Add(Try(() => deadObject.name));
        results.Add(Try(() => deadObject.GetComponent(typeof(Transform)) == null ? "null" : "found"));
        results.Add(Try(() => { deadObject.SendMessage("A"); return "ok"; }));
        results.Add(Try(() => live.CompareTag("NoSuchTag").ToString()));
        results.Add(Try(() => deadObject.CompareTag("NoSuchTag").ToString()));
        results.Add(Try(() => live.CompareTag("Untagged").ToString()));
        results.Add(Try(() => { live.tag = "NoSuchTag"; return "ok"; }));
        return string.Join("|", results.ToArray());
    }

    sealed class CountingEnumerable : IEnumerable
    {
        public bool disposed;
        sealed class Enumerator : IEnumerator, IDisposable
        {
            CountingEnumerable owner;
            int index = -1;
            public Enumerator(CountingEnumerable owner) { this.owner = owner; }
            public bool MoveNext() { return ++index < 2; }
            public object Current { get { return "e" + index; } }
            public void Reset() { index = -1; }
            public void Dispose() { owner.disposed = true; }
        }
        public IEnumerator GetEnumerator() { return new Enumerator(this); }
    }

    static ScriptArray Two()
    {
        ScriptArray a = new ScriptArray();
        a.Add(1);
        a.Add(2);
        return a;
    }

    public static string ArrayCase(string name)
    {
        return Try(() => {
            switch (name)
            {
            case "push on empty": return new ScriptArray().Push("x").ToString();
            case "insert at front":
            {
                ScriptArray a = new ScriptArray();
                a.Add("x");
                int count = a.InsertFront("first", new object[] { "b", "c" });
                return count + " " + a;
            }
            case "unshift": { ScriptArray a = Two(); return a.Unshift(0, 7) + " " + a; }
            case "insert non-array": return Two().InsertFront(0, "b").ToString();
            case "insert null": return Two().InsertFront(0, null).ToString();
            case "from enumerable": { ScriptArray a = new ScriptArray(new List<int> { 1, 2, 3 }); return a.Count + " " + a; }
            case "from string": { ScriptArray a = new ScriptArray("abc"); return a.Count + " " + a; }
            case "from null": return new ScriptArray((object)null).ToString();
            case "to builtin, not an array type": { ScriptArray a = Two(); return (a.ToBuiltin(typeof(int)) == (object)a).ToString(); }
            case "to builtin array":
            {
                int[] typed = (int[])Two().ToBuiltin(typeof(int[]));
                return typed.GetType().Name + " " + typed[0] + typed[1];
            }
            case "to typed array": return Two().ToArray(typeof(int)).GetType().Name;
            case "join": return Two().Join(" - ");
            case "join with null": { ScriptArray a = Two(); a.Add(null); a.Add("z"); return a.Join(";"); }
            case "element at": return Two()[1].ToString();
            case "element past the end": return Two()[2].ToString();
            case "append range disposes":
            {
                CountingEnumerable e = new CountingEnumerable();
                ScriptArray a = new ScriptArray();
                a.AddRange(e);
                return a + " " + e.disposed;
            }
            case "append range null": { ScriptArray a = new ScriptArray(); a.AddRange(null); return a.ToString(); }
            case "identity": { object o = new object(); return (ScriptArray.Coerce(o) == o).ToString(); }
            default: return "no case " + name;
            }
        });
    }
}
