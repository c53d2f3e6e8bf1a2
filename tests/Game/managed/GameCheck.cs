// The checks of the game's test behaviours: each logs one line, "check ok NAME" or "check FAILED NAME:
// ...", and a suite ends with "checks done SUITE: N run, M failed", which the player-run tests read.
using System;
using KreloEngine;

public class GameCheck
{
    readonly string m_Suite;
    int m_Run, m_Failed;

    public GameCheck(string suite) { m_Suite = suite; }

    public void True(string name, bool condition, string detail)
    {
        m_Run++;
        if (condition)
            return;
        m_Failed++;
        Debug.Log("check FAILED " + m_Suite + "." + name + ": " + detail);
    }

    public void Equal(string name, object expected, object actual)
    {
        True(name, Equals(expected, actual), "expected " + Text(expected) + ", got " + Text(actual));
    }

    public void Near(string name, float expected, float actual, float tolerance)
    {
        True(name, Math.Abs(expected - actual) <= tolerance, "expected " + expected.ToString("R") + ", got " + actual.ToString("R"));
    }

    public void Near(string name, Vector3 expected, Vector3 actual, float tolerance)
    {
        True(name, (expected - actual).magnitude <= tolerance, "expected " + expected + ", got " + actual);
    }

    public void Near(string name, Quaternion expected, Quaternion actual, float tolerance)
    {
        float d = Math.Abs(Math.Abs(Quaternion.Dot(expected, actual)) - 1.0f);
        True(name, d <= tolerance, "expected " + expected + ", got " + actual);
    }

    // Runs a piece of a suite that should throw an exception with a message.
    public void Throws(string name, string message, Action action)
    {
        try
        {
            action();
            True(name, false, "no exception");
        }
        catch (Exception e)
        {
            Equal(name, message, e.Message);
        }
    }

    public void Done() { Debug.Log("checks done " + m_Suite + ": " + m_Run + " run, " + m_Failed + " failed"); }

    static string Text(object value) { return value == null ? "null" : value.ToString(); }
}
