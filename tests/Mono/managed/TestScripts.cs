// Behaviour scripts and helpers the script host's tests run.
using System;
using System.Collections;
using KreloEngine;

public class OrderProbe : MonoBehaviour
{
    void Awake() { Debug.Log(name + ":Awake"); }
    void OnEnable() { Debug.Log(name + ":OnEnable"); }
    void Start() { Debug.Log(name + ":Start"); }
    void Update() { Debug.Log(name + ":Update"); }
    void LateUpdate() { Debug.Log(name + ":LateUpdate"); }
    void FixedUpdate() { Debug.Log(name + ":FixedUpdate"); }
    void OnDisable() { Debug.Log(name + ":OnDisable"); }
}

public class MainAndStart : MonoBehaviour
{
    void Main() { Debug.Log("Main"); }
    void Start() { Debug.Log("Start"); }
    void Update() { Debug.Log("Update"); }
}

public class Thrower : MonoBehaviour
{
    void Update() { Fail(); }
    [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.NoInlining)]
    void Fail() { throw new InvalidOperationException("boom"); }
}

public class DisablesInAwake : MonoBehaviour
{
    void Awake() { Debug.Log("Awake"); enabled = false; }
    void OnEnable() { Debug.Log("OnEnable"); }
    void Update() { Debug.Log("Update"); }
}

public class DestroysItself : MonoBehaviour
{
    void Update() { Debug.Log("Update " + name); Destroy(this); }
    void OnDisable() { Debug.Log("OnDisable " + name); }
}

public class BadShapes : MonoBehaviour
{
    void Update(int x) { }
    IEnumerator LateUpdate() { yield break; }
    void OnRenderObject(int a, int b) { }
    IEnumerator Start() { yield break; }
    void FixedUpdate() { }
    void OnCollisionEnter(int wrong) { }
    void OnWillRenderObject(int extra) { }
    void OnApplicationPause(int wrong) { }
    void OnControllerColliderHit(Collider wrong) { }
}

// The forms of docs/scripting-api.md that take parameters, one per method name.
public class DocumentedShapes : MonoBehaviour
{
    void OnRenderObject(int queue) { }
    void OnRenderImage(RenderTexture source, RenderTexture destination) { }
    void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info) { }
    void OnNetworkInstantiate(NetworkMessageInfo info) { }
    void OnApplicationPause(bool value) { }
    void OnCollisionEnter(Collision collision) { }
    void OnCollisionExit(Collision collision) { }
    void OnCollisionStay(Collision collision) { }
    void OnControllerColliderHit(ControllerColliderHit hit) { }
    void OnControllerControllerHit(ControllerControllerHit hit) { }
    void OnJointBreak(float breakForce) { }
    void OnLevelWasLoaded(int level) { }
    void OnParticleCollision(GameObject other) { }
    void OnTriggerEnter(Collider other) { }
    void OnTriggerExit(Collider other) { }
    void OnTriggerStay(Collider other) { }
}

public class RenderQueueProbe : MonoBehaviour
{
    void OnRenderObject(int queue) { Debug.Log("queue " + queue); }
}

public class BaseProbe : MonoBehaviour
{
    protected void Update() { Debug.Log("base"); }
}

public class DerivedProbe : BaseProbe
{
    new void Update() { Debug.Log("derived"); }
}

public class NotABehaviour
{
}

public abstract class AbstractProbe : MonoBehaviour
{
    void Update() { }
}

public class SendTarget : MonoBehaviour
{
    void TakeInt(int value) { Debug.Log("int " + value); }
    void TakeString(string value) { Debug.Log("string " + value); }
}

// Static helpers the tests call directly.
public static class Probes
{
    public static string Echo(string text) { return text; }
    public static int Length(string text) { return text.Length; }
    public static string Name(KreloEngine.Object target)
    {
        try { return target.name; }
        catch (NullReferenceException) { return "NullReferenceException"; }
    }
    public static string CallPending()
    {
        try { KreloEngine.PendingProbe.Call(); return "returned"; }
        catch (Exception e) { return e.GetType().Name + ": " + e.Message; }
    }
    public static bool Same(KreloEngine.Object a, KreloEngine.Object b) { return (object)a == (object)b; }
    public static Vector3 MakeVector() { return new Vector3(1, 2, 3); }
}

namespace KreloEngine
{
    // A declaration whose native function is not built yet (the test registers a pending body for it).
    public sealed class PendingProbe
    {
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        public static extern float Call();
    }
}

public class MessageProbe : MonoBehaviour
{
    void OnLevelWasLoaded(int level) { Debug.Log("level " + level); }
    void OnApplicationPause(bool paused) { Debug.Log("paused " + paused); }
    void OnWillRenderObject() { Debug.Log("will render"); }
    void OnApplicationQuit(int extra) { }
}

public class SettingsAsset : ScriptableObject
{
    void Awake() { Debug.Log("asset awake"); }
    void Update() { Debug.Log("asset update"); }
}

// Two log lines in one method, met again every frame.
public class TwoLogLines : MonoBehaviour
{
    void Update()
    {
        Debug.Log("first line");
        Debug.Log("second line");
    }
}

// One wrong call that the engine, not the script, logs (a strict run fails on each); 0 makes none.
public class EngineMistake : MonoBehaviour
{
    public int mistake;
    GameObject floor;

    void Start()
    {
        switch (mistake)
        {
        case 1: StartCoroutine("Nope"); break;
        case 2: gameObject.AddComponent(typeof(Animation)); animation.CrossFade("spinn"); break;
        case 3: Application.LoadLevel("Nowhere"); break;
        case 4: gameObject.AddComponent(typeof(UnlistedScript)); break;
        case 5: Time.timeScale = 500; break;
        case 6: Application.LoadLevel(7); break;
        case 7: Fall(); break;
        }
        Debug.Log("mistake " + mistake + " made");
    }

    // A body that touches a floor at once: its collision message destroys the floor at once.
    void Fall()
    {
        gameObject.AddComponent(typeof(BoxCollider));
        gameObject.AddComponent(typeof(Rigidbody));
        floor = new GameObject("Floor", typeof(BoxCollider));
        floor.transform.position = new Vector3(0, -0.9f, 0);
    }

    void OnCollisionEnter()
    {
        DestroyImmediate(floor);
    }
}

// Log places, one a frame: a log line, an exception the engine's front end raises for the script's call,
// an argument of the wrong type, and an exception in a method called through reflection.
public class PlaceProbe : MonoBehaviour
{
    int step;
    void Take(int amount) { Debug.Log("took " + amount); }
    void TakeLong(long amount) { throw new InvalidOperationException("took " + amount); }

    void Update()
    {
        step++;
        if (step == 1)
            Debug.Log("place probe");
        else if (step == 2)
            transform.GetChild(5);
        else if (step == 3)
            SendMessage("Take", "ten");
        else if (step == 4)
            SendMessage("TakeLong", 7);
    }
}
