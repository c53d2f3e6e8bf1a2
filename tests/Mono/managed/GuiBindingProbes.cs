// Script-side checks of the GUI bindings; each returns what it saw.
using System;
using KreloEngine;

public static class GuiBindingProbes
{
    static string Flag(bool ok, string name) { return ok ? name : name + "!"; }

    // The native style peer: made, measured, freed (its field cleared), freed again safely, and a call
    // through the cleared peer raising instead of touching freed memory.
    public static string StylePeer()
    {
        GUIStyle style = (GUIStyle)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(GUIStyle));
        GUIStyle.INTERNAL_CALL_Init(style);
        bool made = style.peer != IntPtr.Zero;
        Vector2 size;
        GUIStyle.INTERNAL_CALL_Internal_CalcSize(style.peer, "", null, out size);
        IntPtr old = style.peer;
        GUIStyle.INTERNAL_CALL_Cleanup(style);
        bool cleared = style.peer == IntPtr.Zero;
        GUIStyle.INTERNAL_CALL_Cleanup(style);
        bool raised = false;
        try { GUIStyle.INTERNAL_CALL_Internal_GetLineHeight(style.peer); }
        catch (NullReferenceException) { raised = true; }
        return string.Join(" ", new string[] { Flag(made, "made"), Flag(size.x == 0 && size.y == 0, "size"),
            Flag(cleared && old != IntPtr.Zero, "cleared"), Flag(raised, "raised") });
    }

    // Styles nothing keeps: made, dropped and collected, their finalizers run (which only queue them).
    [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.NoInlining)]
    static void MakeStyles(int count)
    {
        for (int i = 0; i < count; ++i)
            new GUIStyle().name = "dropped";
    }

    // A script's control IDs and layout replay from one selection of its lists to the next; once the
    // script is forgotten, its lists are made anew, the list selected last included.
    public static string ForgottenScriptsGetNewLists()
    {
        const int script = 424242;
        GUIUtility.SelectIDList(script, false, true);
        int first = GUIUtility.GetControlID(77, FocusType.Passive);
        GUILayoutUtility.LayoutCache layout = GUILayoutUtility.SelectIDList(script, false);
        GUIUtility.SelectIDList(script, false, false);
        int replayed = GUIUtility.GetControlID(77, FocusType.Passive);
        bool sameLayout = GUILayoutUtility.SelectIDList(script, false) == layout;
        GUIUtility.ForgetScript(script);
        GUIUtility.SelectIDList(script, false, false);
        int fresh = GUIUtility.GetControlID(77, FocusType.Passive);
        bool newLayout = GUILayoutUtility.SelectIDList(script, false) != layout;
        GUIUtility.ForgetScript(script);
        return string.Join(" ", new string[] { Flag(replayed == first, "replayed"), Flag(sameLayout, "same-layout"),
            Flag(fresh != first, "fresh"), Flag(newLayout, "new-layout") });
    }

    public static string DropStyles()
    {
        MakeStyles(200);
        GC.Collect();
        GC.WaitForPendingFinalizers();
        return "dropped";
    }

    public static string ReleaseFinalizedStyles()
    {
        GUIStyle.ReleaseFinalizedPeers();
        return "released";
    }

    public static string CopyBufferAndSkin()
    {
        GUIUtility.systemCopyBuffer = "grüße ✓";
        string back = GUIUtility.systemCopyBuffer;
        GUIUtility.systemCopyBuffer = null;
        string empty = GUIUtility.systemCopyBuffer;
        object editor = GUIUtility.INTERNAL_CALL_Internal_LoadSkin(1, typeof(GUISkin));
        return string.Join(" ", new string[] { Flag(back == "grüße ✓", "unicode"), Flag(empty == "", "null"),
            Flag(editor == null, "editor skin") });
    }

    public static string GizmosAndDepth()
    {
        Gizmos.color = new Color(1, 0, 0, 1);
        Color c = Gizmos.color;
        Matrix4x4 m = Matrix4x4.identity;
        m.m03 = 5;
        Gizmos.matrix = m;
        Gizmos.DrawLine(Vector3.zero, Vector3.one);
        GUI.depth = -7;
        return string.Join(" ", new string[] { Flag(c.r == 1 && c.g == 1 && c.b == 1 && c.a == 1, "white"),
            Flag(Gizmos.matrix.m03 == 0 && Gizmos.matrix.m00 == 1, "identity"), Flag(GUI.depth == -7, "depth") });
    }

    public static string Elements(GUIText text, GUITexture image, GUILayer layer)
    {
        text.text = "hello";
        text.anchor = 0x10004;
        text.lineSpacing = 1.5f;
        text.pixelOffset = new Vector2(3, 4);
        image.pixelInset = new Rect(10, 20, 30, 40);
        image.color = new Color(0.25f, 0.5f, 0.75f, 1);
        GUIElement hit = layer.HitTest(new Vector3(15, 25, 0));
        GUIElement miss = layer.HitTest(new Vector3(45, 25, 0));
        Rect r = image.GetScreenRect();
        return string.Join(" ", new string[] { Flag(text.text == "hello", "text"), Flag(text.anchor == 4, "anchor"),
            Flag(text.lineSpacing == 1.5f && text.pixelOffset.y == 4, "layout"), Flag(image.color.b == 0.75f, "color"),
            Flag(r.x == 10 && r.width == 30, "rect"), Flag(hit == image && miss == null, "hit"),
            Flag(image.HitTest(new Vector3(39, 59, 0)) && !image.HitTest(new Vector3(40, 59, 0)), "edges") });
    }
}

// A record with some of the event's field names at other offsets: the host's event copies use each
// class's own fields.
public class EventLookalike
{
    public string m_Label;
    public Vector2 m_MousePosition;
    public int m_Type;
}
