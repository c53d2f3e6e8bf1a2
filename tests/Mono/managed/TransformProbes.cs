// Transforms from scripts: parenting, children walks, conversions and the axes of the world rotation.
using KreloEngine;

public static class TransformProbes
{
    static string Name(Transform t) { return t == null ? "null" : t.name; }

    public static string SetParent(Transform child, Transform parent)
    {
        child.parent = parent;
        return Name(child.parent) + " " + Name(child.root) + " " + (parent == null ? -1 : parent.childCount);
    }

    // Names met by foreach; with detach, each visited child leaves the parent during the walk
    public static string Walk(Transform t, bool detach)
    {
        string names = "";
        foreach (Transform child in t)
        {
            names += child.name + ";";
            if (detach)
                child.parent = null;
        }
        return names;
    }

    public static string Axes(Transform t)
    {
        Vector3 up = t.up, forward = t.forward;
        return Round(up) + " " + Round(forward);
    }

    // + 0 turns -0 into 0 for the text
    static string Round(Vector3 v) { return (Mathf.Round(v.x) + 0f) + "," + (Mathf.Round(v.y) + 0f) + "," + (Mathf.Round(v.z) + 0f); }

    public static Vector3 EulerAngles(Transform t, bool local) { return local ? t.localEulerAngles : t.eulerAngles; }
    public static void SetEulerAngles(Transform t, Vector3 degrees) { t.eulerAngles = degrees; }
    public static Vector3 TransformPoint(Transform t, Vector3 p) { return t.TransformPoint(p); }
    public static Vector3 TransformDirection(Transform t, Vector3 d) { return t.TransformDirection(d); }
    public static Vector3 LossyScale(Transform t) { return t.lossyScale; }
    public static Matrix4x4 LocalToWorld(Transform t) { return t.localToWorldMatrix; }
    public static Matrix4x4 WorldToLocal(Transform t) { return t.worldToLocalMatrix; }
    public static void LookAt(Transform t, Vector3 target, Vector3 up) { t.LookAt(target, up); }

    public static string ChildAt(Transform t, int index)
    {
        try { return t.GetChild(index).name; }
        catch (KreloException e) { return e.Message; }
    }
}
