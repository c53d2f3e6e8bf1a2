// Hierarchy walks from scripts: components in children, activating a hierarchy, children by index,
// keeping objects across level loads.
using System;
using KreloEngine;

public static class HierarchyProbes
{
    static string Names(Component[] found)
    {
        string[] names = new string[found.Length];
        for (int i = 0; i < found.Length; ++i)
            names[i] = found[i].name;
        return string.Join(",", names);
    }

    public static string Walk(GameObject root, GameObject inactive)
    {
        Type t = typeof(Transform);
        return inactive.GetComponentInChildren(t).name + " " + Names(root.GetComponentsInChildren(t)) + " " +
               Names(root.GetComponentsInChildren(t, true)) + " " + Names(root.transform.GetComponentsInChildren(t)) + " " +
               (root.GetComponentInChildren(typeof(Camera)) == null ? "none" : "camera");
    }

    public static string SetActive(GameObject root, bool state)
    {
        root.SetActiveRecursively(state);
        return Names(root.GetComponentsInChildren(typeof(Transform)));
    }

    public static string ChildAt(Transform t, int index)
    {
        try { return t.GetChild(index).name; }
        catch (KreloException e) { return e.Message; }
    }

    public static string Keep(KreloEngine.Object o)
    {
        KreloEngine.Object.DontDestroyOnLoad(o);
        return "kept";
    }
}
