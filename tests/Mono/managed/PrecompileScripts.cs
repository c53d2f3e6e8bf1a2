// Scripts for compiling a script class ahead of its first calls: the static constructors it must leave
// to the scripts' first use of their classes, each of which notes that it ran.
using KreloEngine;
using System.Collections;

public static class PrecompileNotes
{
    // No initialiser: this class has no static constructor of its own.
    public static string ran;
    public static int Note(string what) { ran = (ran ?? "") + what + ";"; return 7; }
}

// Set up at the runtime's choice before the first read of its field (an initialiser only).
public class PrecompileFieldStatics
{
    public static int value = PrecompileNotes.Note("field statics");
}

// Set up at the class's first use (a static constructor of its own).
public class PrecompileOwnStatics
{
    static PrecompileOwnStatics() { PrecompileNotes.Note("own statics"); }
    public static int Twice(int x) { return 2 * x; }
}

public class PrecompileProbe : MonoBehaviour
{
    public int ReadsFieldStatics() { return PrecompileFieldStatics.value; }
    public int CallsOwnStatics() { return PrecompileOwnStatics.Twice(3); }
    public int Plain(int x) { return x + 1; }
    public T Echo<T>(T x) { return x; }
    public IEnumerator Steps() { yield return null; }
    public static string Ran() { return PrecompileNotes.ran ?? ""; }
}
