// The managed GUI's state and geometry without input, checked inside the first repaint pass of OnGUI:
// events and key chords, contents, control IDs and keyboard focus, skins and styles, grid cells,
// layout groups and text-editor word rules.
using System;
using System.Reflection;
using KreloEngine;

public class GuiStateChecks : MonoBehaviour
{
    bool m_Done;

    // A state object that records its focus calls.
    public class FocusProbe : IKeyboardFocusable
    {
        public string calls = "";
        public void OnFocus() { calls += "focus "; }
        public void OnLostFocus() { calls += "lost "; }
    }

    static GUIStyle StyleWithMargin(int left, int right, int top, int bottom)
    {
        GUIStyle style = new GUIStyle();
        style.margin.left = left;
        style.margin.right = right;
        style.margin.top = top;
        style.margin.bottom = bottom;
        return style;
    }

    static string Rects(Rect[] rects)
    {
        string[] parts = new string[rects.Length];
        for (int i = 0; i < rects.Length; ++i)
            parts[i] = rects[i].x + "/" + rects[i].width;
        return string.Join(" ", parts);
    }

    void OnGUI()
    {
        if (m_Done || Event.current.type != EventType.Repaint)
            return;
        m_Done = true;
        GameCheck check = new GameCheck("guistate");
        Events(check);
        Contents(check);
        ControlIDs(check);
        Skins(check);
        Grid(check);
        Layout(check);
        Words(check);
        Exits(check);
        check.Done();
    }

    static void Events(GameCheck check)
    {
        // Key chords: modifier prefixes, named keys and single characters
        Event chord = Event.KeyboardEvent("^#a");
        check.Equal("chord modifiers", 3, (int)chord.modifiers);
        check.Equal("chord key", 97, (int)chord.keyCode);
        check.Equal("chord character", 0, (int)chord.character);
        Event plain = Event.KeyboardEvent("a");
        check.Equal("plain character", 97, (int)plain.character);
        Event dollar = Event.KeyboardEvent("$a");
        check.Equal("dollar key", (int)'$', (int)dollar.keyCode);
        check.Equal("dollar character", (int)'$', (int)dollar.character);
        Event left = Event.KeyboardEvent("#left");
        check.Equal("named key", 276, (int)left.keyCode);
        check.Equal("named modifiers", 0x41, (int)left.modifiers);
        check.Equal("return clears function bit", 0, (int)Event.KeyboardEvent("return").modifiers);
        check.Throws("empty key name", "Index was outside the bounds of the array.", () => Event.KeyboardEvent("^"));
        // Equality: key events by key code and modifiers; repaints never equal
        Event other = Event.KeyboardEvent("^#a");
        other.character = 'z';
        check.True("key events equal", chord.Equals(other) && chord.GetHashCode() == other.GetHashCode(), "not equal");
        Event r1 = new Event(), r2 = new Event();
        r1.type = r2.type = EventType.Repaint;
        check.True("repaints differ", !r1.Equals(r2) && r1.Equals(r1), "equal");

        // The current event filtered by the enabled flag
        Event current = Event.current;
        Event press = new Event();
        press.type = EventType.MouseDown;
        Event.current = press;
        GUI.enabled = false;
        check.Equal("disabled press", EventType.Ignore, press.type);
        press.Use();
        check.Equal("disabled used", EventType.Used, press.type);
        GUI.enabled = true;
        Event.current = current;
        check.Equal("repaint stays", EventType.Repaint, current.type);
    }

    static void Contents(GameCheck check)
    {
        GUIContent first = GUIContent.Temp("one");
        GUIContent second = GUIContent.Temp("two");
        check.True("temporary shared", ReferenceEquals(first, second) && second.text == "two", "different");
        check.Equal("empty hash", 0, new GUIContent("").GetHashCode());
        check.Equal("hash ignores image", new GUIContent("x").GetHashCode(), new GUIContent("x") { image = null, tooltip = "t" }.GetHashCode());
        check.True("none", GUIContent.none.text == "" && GUIContent.none.image == null, "none has content");

        // The control arrays' temporaries: one array per length, each use setting every entry anew.
        Texture2D picture = new Texture2D(2, 2);
        GUIContent[] images = GUIContent.Temp(new Texture[] { picture, picture });
        images[1].tooltip = "tip";
        GUIContent[] texts = GUIContent.Temp(new string[] { "a", "b" });
        check.True("array temporary shared", ReferenceEquals(images, texts), "a new array");
        check.True("array temporary set anew", texts.Length == 2 && texts[0].text == "a" && texts[1].text == "b" && texts[0].image == null &&
                   texts[1].image == null && texts[1].tooltip == "", "entries keep the last use's content");
        GUIContent[] pictures = GUIContent.Temp(new Texture[] { picture, picture });
        check.True("images set anew", pictures[0].image == picture && pictures[0].text == "" && pictures[1].image == picture, "texts kept");
        GUIContent[] three = GUIContent.Temp(new string[] { "x", "y", "z" });
        check.True("another length", three.Length == 3 && !ReferenceEquals(three, texts) && three[2].text == "z", "wrong array");
        check.Equal("long array", 40, GUIContent.Temp(new string[40]).Length);
        Destroy(picture);

        // The cell rectangles of a grid: one array per count, exactly as long as the grid.
        GUIStyle cell = new GUIStyle();
        Rect[] cells = GUI.CalcCellRects(new Rect(0, 0, 90, 30), 3, 3, 30, 30, cell, cell, cell, cell, false);
        Rect[] again = GUI.CalcCellRects(new Rect(0, 0, 60, 20), 3, 3, 20, 20, cell, cell, cell, cell, false);
        check.True("cell rectangles shared", ReferenceEquals(cells, again) && again.Length == 3, "a new array");
        check.Equal("cell rectangles made anew", new Rect(40, 0, 20, 20), again[2]);
        check.Equal("cell count", 2, GUI.CalcCellRects(new Rect(0, 0, 60, 20), 2, 2, 30, 20, cell, cell, cell, cell, false).Length);
    }

    static void ControlIDs(GameCheck check)
    {
        // A used event hands out -1 and keeps a pending name for the next ID
        Event current = Event.current;
        Event used = new Event();
        used.type = EventType.Used;
        Event.current = used;
        check.Equal("used event id", -1, GUIUtility.GetControlID(FocusType.Native));
        Event.current = current;

        // Setting the keyboard control tells the old state object, then the new one, even when equal
        int id = GUIUtility.GetControlID(12345, FocusType.Keyboard);
        FocusProbe probe = (FocusProbe)GUIUtility.GetStateObject(typeof(FocusProbe), id);
        check.True("state object kept", ReferenceEquals(probe, GUIUtility.GetStateObject(typeof(FocusProbe), id)), "new object");
        check.True("query by interface", ReferenceEquals(probe, GUIUtility.QueryStateObject(typeof(IKeyboardFocusable), id)), "not found");
        GUIUtility.keyboardControl = id;
        GUIUtility.keyboardControl = id;
        GUIUtility.keyboardControl = 0;
        check.Equal("focus calls", "focus lost focus lost ", probe.calls);

    }

    static void Skins(GameCheck check)
    {
        GUISkin skin = GUI.skin;
        check.True("built-in skin", skin != null && skin.button != null && skin.verticalScrollbarDownButton != null, "skin or styles missing");
        check.True("find ignores case", ReferenceEquals(skin.FindStyle("Button"), skin.FindStyle("button")) && skin.FindStyle("button") != null,
                   "not found");
        check.True("missing style", skin.FindStyle("no such style") == null, "found");
        GUIStyle error = skin.GetStyle("no such style");
        check.True("error style", error != null && ReferenceEquals(error, skin.GetStyle("no such style")) && error.stretchHeight, "no error style");

        // Custom styles: an empty slot is reported and left out, a later name may replace a built-in's
        GUIStyle[] kept = skin.customStyles;
        GUIStyle custom = new GUIStyle();
        custom.name = "Box";
        skin.m_CustomStyles = new GUIStyle[] { null, custom };
        FieldInfo cache = typeof(GUISkin).GetField("m_StyleCache", BindingFlags.NonPublic | BindingFlags.Instance);
        cache.SetValue(skin, null);
        check.True("custom replaces built-in", ReferenceEquals(custom, skin.FindStyle("BOX")) && skin.box != custom, "not replaced");
        check.True("empty slot", skin.GetStyle("button") == skin.button, "lookups broken");
        skin.m_CustomStyles = kept;
        cache.SetValue(skin, null);

        // A margin or padding set through its setter re-applies the owning style to its peer
        GUIStyle style = new GUIStyle();
        style.Apply();
        float before = style.CalcSize(new GUIContent("")).x;
        style.padding.left = 10;
        style.padding.right = 6;
        check.Equal("padding applied", before + 16, style.CalcSize(new GUIContent("")).x);
        check.Equal("flash speed", 2.0f, new GUISettings().cursorFlashSpeed);
    }

    static void Grid(GameCheck check)
    {
        // A toolbar of three cells 300 wide with 4-pixel margins between the buttons
        GUIStyle first = StyleWithMargin(0, 4, 0, 0), middle = StyleWithMargin(4, 4, 0, 0), last = StyleWithMargin(4, 0, 0, 0);
        int spacing = GUI.CalcRowSpacing(3, first, middle, last);
        check.Equal("row spacing", 8, spacing);
        Rect[] cells = GUI.CalcCellRects(new Rect(0, 0, 300, 20), 3, 3, (300 - spacing) / 3.0f, 20, middle, first, middle, last, false);
        check.Equal("toolbar cells", "0/97 101/98 203/97", Rects(cells));
        check.Equal("gap picks nearer", 1, GUI.CellUnderMouse(cells, new Vector2(100, 10), true));
        check.Equal("far gap", -1, GUI.CellUnderMouse(cells, new Vector2(99, 10), false));
        Rect[] grid = GUI.CalcCellRects(new Rect(0, 0, 100, 90), 5, 2, 50, 30, GUIStyle.none, GUIStyle.none, GUIStyle.none, GUIStyle.none, false);
        check.Equal("grid last row", "0/50", Rects(new Rect[] { grid[4] }));
        check.Equal("grid third row y", 60.0f, grid[4].y);
    }

    static GUILayoutEntry Entry(float min, float max, GUIStyle style, params GUILayoutOption[] options)
    {
        GUILayoutEntry entry = new GUILayoutEntry(min, max, 10, 10, style);
        entry.ApplyOptions(options);
        return entry;
    }

    static string Placed(GUILayoutGroup group)
    {
        string[] parts = new string[group.entries.Count];
        for (int i = 0; i < parts.Length; ++i)
        {
            Rect r = group.entries[i].rect;
            parts[i] = r.x + "," + r.y + "," + r.width + "," + r.height;
        }
        return string.Join(" ", parts);
    }

    static void Layout(GameCheck check)
    {
        // Options: fixed then minimum, maximum below the minimum
        GUILayoutEntry options = Entry(0, 0, null, GUILayout.Width(50), new GUILayoutOption(GUILayoutOption.Type.minWidth, 80.0f));
        check.Equal("fixed then min", "80-80", options.minWidth + "-" + options.maxWidth);
        GUILayoutEntry capped = Entry(40, 100, null, new GUILayoutOption(GUILayoutOption.Type.maxWidth, 30.0f));
        check.Equal("max below min", "30-30-0", capped.minWidth + "-" + capped.maxWidth + "-" + capped.stretchWidth);

        // Side by side: adjacent margins collapse to the larger, spacing adds
        GUILayoutGroup row = new GUILayoutGroup();
        row.isVertical = false;
        row.spacing = 2;
        row.entries.Add(Entry(10, 10, StyleWithMargin(0, 4, 0, 0)));
        row.entries.Add(Entry(20, 20, StyleWithMargin(6, 0, 0, 0)));
        row.CalcWidth();
        row.SetHorizontal(0, row.minWidth);
        row.CalcHeight();
        row.SetVertical(0, row.minHeight);
        check.Equal("row", "0,0,10,10 18,0,20,10", Placed(row));

        // Stacked, style none: the group takes the smaller left margin of its children
        GUILayoutGroup column = new GUILayoutGroup();
        column.entries.Add(Entry(50, 100, StyleWithMargin(3, 0, 0, 0)));
        column.entries.Add(Entry(50, 100, StyleWithMargin(8, 0, 0, 0)));
        column.CalcWidth();
        column.SetHorizontal(10, 80);
        column.CalcHeight();
        column.SetVertical(0, 20);
        check.Equal("column margin", 3, column.margin.left);
        check.Equal("column", "10,0,80,10 15,10,75,10", Placed(column));

        // Rounded child rectangles from an unrounded running position
        GUILayoutGroup thirds = new GUILayoutGroup();
        thirds.isVertical = false;
        for (int i = 0; i < 3; ++i)
            thirds.entries.Add(Entry(0, 0, null, GUILayout.Width(10.4f)));
        thirds.CalcWidth();
        thirds.SetHorizontal(0, thirds.minWidth);
        check.Equal("rounding", "0,0,10,0 10,0,10,0 21,0,10,0", Placed(thirds));

        // Nested: a row of a fixed and a stretching entry inside a padded column; extra width goes by weight
        GUIStyle padded = new GUIStyle();
        padded.padding.left = 5;
        padded.padding.right = 5;
        padded.padding.top = 2;
        padded.padding.bottom = 2;
        GUILayoutGroup outer = new GUILayoutGroup();
        outer.style = padded;
        GUILayoutGroup inner = new GUILayoutGroup();
        inner.isVertical = false;
        inner.entries.Add(Entry(0, 0, null, GUILayout.Width(30), GUILayout.Height(12)));
        inner.entries.Add(Entry(20, 40, null, GUILayout.Height(8)));
        outer.entries.Add(inner);
        outer.entries.Add(Entry(10, 10, null, GUILayout.Height(6)));
        outer.CalcWidth();
        outer.SetHorizontal(0, 200);
        outer.CalcHeight();
        outer.SetVertical(0, 100);
        check.Equal("outer size", "60-80", outer.minWidth + "-" + outer.maxWidth);
        check.Equal("inner row", "5,2,190,12", inner.rect.x + "," + inner.rect.y + "," + inner.rect.width + "," + inner.rect.height);
        check.Equal("inner entries", "5,2,30,12 35,2,160,8", Placed(inner));
    }

    // Last: accepting the pass's own way out empties the clip stack
    static void Exits(GameCheck check)
    {
        check.True("exit inside", GUIUtility.EndGUIFromException(new Exception("outer", new ExitGUIException())), "not accepted");
        check.True("closed", !GUIUtility.s_InGUI, "still in GUI");
        GUIUtility.s_InGUI = true;
        check.True("other exception", !GUIUtility.EndGUIFromException(new InvalidOperationException()) && GUIUtility.s_InGUI, "accepted");
        check.Throws("skin index", "Index was outside the bounds of the array.", () => GUIUtility.GetBuiltinSkin(3));
        // The pass goes on with a clip stack of its own again
        GUIClip.Begin(Event.current, Event.current.type);
    }

    static void Words(GameCheck check)
    {
        TextEditor editor = new TextEditor();
        editor.content.text = "abc, def";
        check.Equal("next boundary in word", 3, editor.FindNextWordBoundary(1));
        check.Equal("next boundary past comma", 5, editor.FindNextWordBoundary(3));
        editor.content.text = "abc  ";
        check.Equal("previous boundary", 0, editor.FindPrevWordBoundary(5));
        editor.content.text = "one two";
        editor.cursorIndex = editor.selectIndex = 3;
        editor.SelectCurrentWord();
        check.Equal("space word", "4-3", editor.cursorIndex + "-" + editor.selectIndex);
        editor.content.text = "one\ntwo\nsix";
        editor.cursorIndex = editor.selectIndex = 5;
        editor.SelectCurrentParagraph();
        check.Equal("paragraph", "8-4", editor.cursorIndex + "-" + editor.selectIndex);
        editor.cursorIndex = 1;
        editor.selectIndex = 5;
        editor.SelectParagraphBackward();
        check.Equal("paragraph backward", "0-5", editor.cursorIndex + "-" + editor.selectIndex);
        editor.cursorIndex = editor.selectIndex = 0;
        check.True("backspace at start", !editor.Backspace() && editor.content.text == "one\ntwo\nsix", "changed");
        editor.cursorIndex = editor.selectIndex = editor.content.text.Length;
        check.True("delete at end", !editor.Delete(), "deleted");
        check.Equal("unbound operation", false, editor.PerformOperation((TextEditor.TextEditOp)8));
    }
}
