// Scripts of the coroutine, Invoke and message tests: each logs what ran, in order.
using System;
using System.Collections;
using KreloEngine;

// Each yield instruction once, logged around the loop's own callbacks.
public class YieldProbe : MonoBehaviour
{
    int frame;
    void Start() { StartCoroutine(Steps()); }
    void FixedUpdate() { Debug.Log("FixedUpdate " + frame); }
    void Update() { frame++; Debug.Log("Update " + frame); }
    void LateUpdate() { Debug.Log("LateUpdate " + frame); }
    IEnumerator Steps()
    {
        Debug.Log("co begin " + frame);
        yield return null;
        Debug.Log("co after null " + frame);
        yield return null;
        yield return null;
        Debug.Log("co after 3 frames " + frame);
        yield return new WaitForSeconds(0.5f);
        Debug.Log("co after 0.5 s " + frame);
        yield return new WaitForFixedUpdate();
        Debug.Log("co after fixed " + frame);
        yield return new WaitForEndOfFrame();
        Debug.Log("co after end of frame " + frame);
    }
}

// Coroutines started by name and from an enumerator, waiting for each other, stopped.
public class NestedProbe : MonoBehaviour
{
    public Coroutine inner;
    public Coroutine finishedAtOnce;
    IEnumerator Inner()
    {
        Debug.Log("inner begin");
        yield return null;
        yield return null;
        Debug.Log("inner end");
    }
    IEnumerator Outer()
    {
        Debug.Log("outer begin");
        yield return inner;
        Debug.Log("outer end");
    }
    IEnumerator SecondWaiter()
    {
        Debug.Log("second begin");
        yield return inner;
        Debug.Log("second end");
    }
    IEnumerator Done() { Debug.Log("done"); yield break; }
    IEnumerator Ticker(string label)
    {
        while (true)
        {
            Debug.Log(label);
            yield return null;
        }
    }
    public void StartNested()
    {
        inner = StartCoroutine("Inner");
        StartCoroutine(Outer());
    }
    public void StartTwoWaiters()
    {
        inner = StartCoroutine(Inner());
        StartCoroutine(Outer());
        StartCoroutine(SecondWaiter());
    }
    public void StartFinished()
    {
        finishedAtOnce = StartCoroutine(Done());
        Debug.Log(finishedAtOnce == null ? "handle null" : "handle set");
    }
    public void StartTickers()
    {
        StartCoroutine("Ticker", "by name");
        StartCoroutine(Ticker("by enumerator"));
    }
    public void StopTickerByName() { StopCoroutine("Ticker"); }
    public void StopAll() { StopAllCoroutines(); }
    public void StartMissing() { Debug.Log(StartCoroutine("NoSuchMethod") == null ? "missing null" : "missing set"); }
}

// The Invoke family.
public class InvokeProbe : MonoBehaviour
{
    void Ping() { Debug.Log("Ping"); }
    void A() { Debug.Log("A"); }
    void a() { Debug.Log("a"); }
    void AB() { Debug.Log("AB"); }
    void Throws() { Debug.Log("Throws"); throw new InvalidOperationException("invoke boom"); }
    public string Repeat(float rate)
    {
        try { InvokeRepeating("Ping", 0.0f, rate); return "scheduled"; }
        catch (KreloException e) { return "KreloException: " + e.Message; }
    }
    public void InvokeThree()
    {
        Invoke("A", 0.0f);
        Invoke("a", 0.0f);
        Invoke("AB", 0.0f);
    }
    public string Pending()
    {
        return IsInvoking() + " " + IsInvoking("A") + " " + IsInvoking("a") + " " + IsInvoking("AB") + " " + IsInvoking("Ping");
    }
    public void CancelA() { CancelInvoke("A"); }
    public void CancelAll() { CancelInvoke(); }
    public void RepeatThrows() { InvokeRepeating("Throws", 0.0f, 0.001f); }
}

// Message receivers; each logs its game object's name.
public class MessageReceiver : MonoBehaviour
{
    void Hello() { Debug.Log("Hello " + name); }
    void TakeInt(int value) { Debug.Log("TakeInt " + name + " " + value); }
    IEnumerator Later()
    {
        Debug.Log("Later begin " + name);
        yield return null;
        Debug.Log("Later end " + name);
    }
}

public interface IProbeMarker { }
public class MarkedReceiver : MessageReceiver, IProbeMarker { }

// Script calls that must raise the managed exceptions.
public class CallProbe : MonoBehaviour
{
    public static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (Exception e) { return e.GetType().Name + (e.Message.Length > 0 && !(e is NullReferenceException) ? ": " + e.Message : ""); }
    }
}

// A coroutine that throws on its first step and one that throws after a yield, beside one that goes on.
public class ThrowingCoroutineProbe : MonoBehaviour
{
    void Start()
    {
        StartCoroutine(AtOnce());
        StartCoroutine(Later());
        StartCoroutine(GoesOn());
    }
    IEnumerator AtOnce()
    {
        Debug.Log("co at once");
        throw new InvalidOperationException("first step boom");
#pragma warning disable 162
        yield break;
#pragma warning restore 162
    }
    IEnumerator Later()
    {
        Debug.Log("co later begin");
        yield return null;
        Debug.Log("co later throws");
        throw new InvalidOperationException("later step boom");
    }
    IEnumerator GoesOn()
    {
        for (int i = 0; i < 3; i++)
        {
            Debug.Log("co goes on " + i);
            yield return null;
        }
    }
}
