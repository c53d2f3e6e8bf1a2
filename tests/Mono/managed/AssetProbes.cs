// Probes of the resources and assets API: each describes what a script gets, one text per call.
using System;
using KreloEngine;

public class LevelSettings : ScriptableObject
{
    public int level = 3;
    void Awake() { Debug.Log("LevelSettings awake " + level); }
}

// A script object class no script asset names.
public class UnlistedAsset : ScriptableObject
{
}

public static class AssetProbes
{
    static string Try(Func<string> body)
    {
        try { return body(); }
        catch (Exception e) { return e.GetType().Name + "(" + e.Message + ")"; }
    }

    static string Name(KreloEngine.Object o) { return o == null ? "null" : o.GetType().Name + ":" + o.name; }

    static string Names(KreloEngine.Object[] all)
    {
        string text = all.GetType().Name + "[";
        foreach (KreloEngine.Object o in all)
            text += " " + Name(o);
        return text + " ]";
    }

    public static string Load()
    {
        return string.Join(" | ", new string[] {
            Name(Resources.Load("Texts/NOTES")),
            Name(Resources.Load("texts/notes", typeof(TextAsset))),
            Name(Resources.Load("texts/notes", typeof(GameObject))),
            Name(Resources.Load("prefabs/player")),
            Name(Resources.Load("prefabs/player", typeof(Transform))),
            Name(Resources.Load("prefabs/player", typeof(SendTarget))),
            Name(Resources.Load("prefabs/player", typeof(Camera))),
            Name(Resources.Load("prefabs", typeof(GameObject))),
            Name(Resources.Load("missing")),
            Try(() => Name(Resources.Load("texts/notes", null))),
            Name(Resources.LoadAssetAtPath("texts/notes", typeof(KreloEngine.Object))),
            Name(Resources.GetBuiltinResource(typeof(TextAsset), "no such resource", 0)),
            Name(Resources.GetBuiltinResource(null, "no such resource", 0)),
        });
    }

    public static string LoadAll()
    {
        return string.Join(" | ", new string[] {
            Names(Resources.LoadAll("PREFABS")),
            Names(Resources.LoadAll("prefabs", typeof(SendTarget))),
            Names(Resources.LoadAll("", typeof(TextAsset))),
            Names(Resources.LoadAll("pref")),
            Try(() => Names(Resources.LoadAll("", null))),
        });
    }

    public static string Text()
    {
        TextAsset notes = (TextAsset)Resources.Load("texts/notes");
        byte[] bytes = notes.bytes;
        return notes.text + " " + bytes.Length + " " + bytes[0] + "," + bytes[1] + "," + bytes[2] + " " + notes;
    }

    public static string Bundle(AssetBundle bundle)
    {
        return string.Join(" | ", new string[] {
            Name(bundle.mainAsset),
            Name(bundle.Load("Notes")),
            Name(bundle.Load("player", typeof(Transform))),
            Name(bundle.Load("other")),
            Names(bundle.LoadAll()),
            Names(bundle.LoadAll(typeof(TextAsset))),
            Try(() => Names(bundle.LoadAll(null))),
        });
    }

    public static string UnloadTwice(AssetBundle bundle)
    {
        bundle.Preload("notes");
        bundle.Unload(false);
        return Try(() => { bundle.Unload(false); return "unloaded"; });
    }

    public static string Scriptables()
    {
        ScriptableObject made = ScriptableObject.CreateInstance("LevelSettings");
        LevelSettings settings = made as LevelSettings;
        settings.level = 4;
        settings.SetDirty();
        LevelSettings built = new LevelSettings();
        UnlistedAsset unlisted = new UnlistedAsset();
        return string.Join(" | ", new string[] {
            made.GetType().Name + " " + settings.level + " " + (made.GetInstanceID() != 0),
            (built.GetInstanceID() != 0) + " " + built.level + " " + (built != made),
            Name(ScriptableObject.CreateInstance("NoSuchScript")),
            Name(ScriptableObject.CreateInstance("SendTarget")),
            (unlisted.GetInstanceID() == 0).ToString(),
        });
    }

    public static string Utility(string path, int count)
    {
        KreloEngine.Object made = AssetUtility.CreateEngineObject("TextAsset");
        string text = Name(made) + " " + Name(AssetUtility.CreateEngineObject("NoSuchClass")) + " " +
                      AssetUtility.GetObjectCountAtPath(path) + " " + AssetUtility.GetObjectCountAtPath(path + ".missing");
        for (int index = -1; index <= count; index++)
            text += " " + Name(AssetUtility.LoadWithPathAndFileID(path, index));
        AssetUtility.SaveAsset(made);
        AssetUtility.CreateAsset(made, path, typeof(TextAsset));
        AssetUtility.AddAssetToSameFile(made, made);
        KreloEngine.Object.DestroyImmediate(made);
        return text;
    }

    // Destroys a data-file game object (after its behaviour, when asked) and tells what the script sees.
    public static string DestroyDataFileObject(GameObject prefab, MonoBehaviour part, bool partFirst)
    {
        if (partFirst)
            KreloEngine.Object.DestroyImmediate(part);
        KreloEngine.Object.DestroyImmediate(prefab);
        if (part == null)
            return (prefab == null) + " gone";
        return (prefab == null) + " " + (part.gameObject == null) + " " + part.enabled;
    }

    public static string Handles(RefCounted a, RefCounted b, RefCounted empty)
    {
        return (a == b) + " " + a.Equals(b) + " " + (a.GetHashCode() == b.GetHashCode()) + " " + (a == null) + " " +
               (empty == null) + " " + (null == empty) + " " + empty.Equals(null) + " " + a.Equals("text") + " " +
               ((RefCounted)null == (RefCounted)null);
    }
}

// Holds textures in a stored field and in one that is not stored.
public class TextureHolder : MonoBehaviour
{
    public Texture kept;
    [NonSerialized] public Texture notStored;
}
