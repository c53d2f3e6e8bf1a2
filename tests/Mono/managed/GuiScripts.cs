// Scripts of the GUI pass tests: OnGUI reading the pass's event, using it or throwing; static GUI
// methods for the input-event call.
using System;
using KreloEngine;

public class GuiProbe : MonoBehaviour
{
    void Start() { Debug.Log(name + ":Start"); }

    void OnGUI()
    {
        Event e = Event.current;
        Debug.Log(name + ":OnGUI " + (int)e.type + " " + e.mousePosition.x + "," + e.mousePosition.y + " " + e.button);
        if (e.button == 1)
            e.Use();
        if (e.button == 2)
            throw new InvalidOperationException("gui boom");
    }
}

public static class GuiStatics
{
    public static void Layouted(int tag) { Debug.Log("Layouted " + (int)Event.current.type + " " + tag); }
    public static int Answer() { return Event.current.button * 10; }
    public static void NeedsArgument(int value) { }
}
