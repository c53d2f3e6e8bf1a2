// Scripts for getting a script class's code as it loads: the static constructors that must wait for the
// scripts' first use of their classes (each notes that it ran) and the one that may run at any time.
using KreloEngine;
using System.Collections;

public static class CodeLoadNotes
{
    // No initialiser: this class has no static constructor of its own.
    public static string ran;
    public static int Note(string what) { ran = (ran ?? "") + what + ";"; return 7; }
}

// An initialiser that calls out: set up before the first read of its field, not before.
public class CodeLoadFieldStatics
{
    public static int value = CodeLoadNotes.Note("field statics");
    public static int Get() { return value; }
}

// Set up at the class's first use (a static constructor of its own).
public class CodeLoadOwnStatics
{
    static CodeLoadOwnStatics() { CodeLoadNotes.Note("own statics"); }
    public static int Twice(int x) { return 2 * x; }
}

// Initialisers of constants, a string, arrays and a value: when they run can't be seen.
public class CodeLoadConstants
{
    public static int start = 3;
    public static string label = "three";
    public static int[] table = new int[] { 1, 2, 3 };
    public static Vector3 offset = new Vector3(1, 2, 3);
    public static int Get() { return start + table.Length; }
}

// Its own static constructor after its initialisers: it branches, so it waits too.
public class CodeLoadBranches
{
    public static int chosen = 1;
    static CodeLoadBranches() { if (chosen > 0) chosen = 2; }
    public static int Get() { return chosen; }
}

public class CodeLoadProbe : MonoBehaviour
{
    public int ReadsFieldStatics() { return CodeLoadFieldStatics.Get(); }
    public int CallsOwnStatics() { return CodeLoadOwnStatics.Twice(3); }
    public int ReadsConstants() { return CodeLoadConstants.Get() + CodeLoadBranches.Get(); }
    public int Plain(int x) { return x + 1; }
    public float Now() { return Time.time; }
    public T Echo<T>(T x) { return x; }
    public IEnumerator Steps() { yield return null; }
    public static string Ran() { return CodeLoadNotes.ran ?? ""; }
}
