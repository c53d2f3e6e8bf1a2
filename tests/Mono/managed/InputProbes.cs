// Static probes of the device and input API: each describes what a script reads, one text per call.
using System;
using System.Globalization;
using KreloEngine;

public static class InputProbes
{
    static string F(float value) { return value.ToString("0.###", CultureInfo.InvariantCulture); }

    static string Try(Func<string> body)
    {
        try { return body(); }
        catch (Exception e) { return e.GetType().Name + ": " + e.Message; }
    }

    public static string Touches()
    {
        string text = "count " + iPhoneInput.touchCount + ";";
        foreach (iPhoneTouch t in iPhoneInput.touches)
            text += " " + t.fingerId + " " + t.phase + " (" + F(t.position.x) + "," + F(t.position.y) + ") d(" +
                    F(t.deltaPosition.x) + "," + F(t.deltaPosition.y) + ") dt " + F(t.deltaTime) + " taps " + t.tapCount + ";";
        Vector3 mouse = Input.mousePosition;
        return text + " mouse " + Input.GetMouseButton(0) + Input.GetMouseButton(1) + Input.GetMouseButtonDown(1) +
               " (" + F(mouse.x) + "," + F(mouse.y) + "," + F(mouse.z) + ") fire1 " + Input.GetButton("Fire1") +
               " any " + Input.anyKey + Input.anyKeyDown;
    }

    public static string Acceleration()
    {
        Vector3 a = iPhoneInput.acceleration;
        string text = "(" + F(a.x) + "," + F(a.y) + "," + F(a.z) + ") events " + iPhoneInput.accelerationEventCount;
        foreach (iPhoneAccelerationEvent e in iPhoneInput.accelerationEvents)
            text += " " + F(e.acceleration.x) + "@" + F(e.deltaTime);
        return text;
    }

    public static string Errors()
    {
        return string.Join(" | ", new string[] {
            Try(() => iPhoneInput.GetTouch(0).fingerId.ToString()),
            Try(() => iPhoneInput.GetTouch(-1).fingerId.ToString()),
            Try(() => iPhoneInput.GetAccelerationEvent(99).deltaTime.ToString()),
            Try(() => Input.GetKey((KeyCode)0).ToString()),
            Try(() => Input.GetKeyDown((KeyCode)530).ToString()),
            Try(() => Input.GetKeyUp((KeyCode)(-1)).ToString()),
            Try(() => Input.GetKey("no such key").ToString()),
            Try(() => Input.GetKey("space").ToString()),
            Try(() => Input.GetKey(KeyCode.JoystickButton19).ToString()),
            Try(() => Input.GetMouseButton(-1).ToString()),
            Try(() => Input.GetMouseButton(1000000).ToString()),
            Try(() => Input.GetAxis("no such axis").ToString()),
        });
    }

    public static string Preferences()
    {
        PlayerPrefs.DeleteAll();
        PlayerPrefs.SetInt("score", 42);
        PlayerPrefs.SetFloat("volume", 0.5f);
        PlayerPrefs.SetString("name", "Zoë");
        string text = PlayerPrefs.GetInt("score") + " " + F(PlayerPrefs.GetFloat("volume")) + " " +
                      PlayerPrefs.GetString("name") + " " + PlayerPrefs.HasKey("score") + " " +
                      PlayerPrefs.GetInt("missing", 7) + " " + F(PlayerPrefs.GetFloat("missing", 1.5f)) + " " +
                      PlayerPrefs.GetString("missing", "none") + " " + PlayerPrefs.GetInt("name");
        PlayerPrefs.DeleteKey("score");
        return text + " " + PlayerPrefs.HasKey("score");
    }

    public static string Device()
    {
        return iPhoneSettings.model + " | " + iPhoneSettings.systemName + " | " + (iPhoneSettings.uniqueIdentifier.Length) +
               " | " + iPhoneSettings.verticalOrientation + " | " + iPhoneSettings.screenCanDarken + " | " +
               SystemInfo.operatingSystem + " " + SystemInfo.processorType + " " + SystemInfo.processorCount + " " +
               SystemInfo.systemMemorySize + " | " + Application.platform + " " + Application.kreloVersion + " " +
               Application.isPlayer + Application.isEditor + Application.isPlaying + " | " +
               LayerMask.NameToLayer("Default") + " " + LayerMask.LayerToName(0) + " " + LayerMask.NameToLayer("nope") +
               " " + ((LayerMask)5).value + " | " + iPhoneInput.orientation;
    }

    public static string Switches()
    {
        iPhoneInput.multiTouchEnabled = false;
        bool multi = iPhoneInput.multiTouchEnabled;
        iPhoneInput.multiTouchEnabled = true;
        iPhoneSettings.screenCanDarken = false;
        bool darken = iPhoneSettings.screenCanDarken;
        iPhoneSettings.screenCanDarken = true;
        iPhoneSettings.verticalOrientation = false;
        string landscape = iPhoneSettings.verticalOrientation.ToString();
        iPhoneSettings.verticalOrientation = true;
        return multi + " " + darken + " " + landscape + " " + iPhoneSettings.verticalOrientation;
    }
}

// Logs what a behaviour reads of the input each frame, and on start a preferences round trip that
// counts the runs of the player on one store.
public class InputLogger : MonoBehaviour
{
    static string F(float value) { return value.ToString("0.###", CultureInfo.InvariantCulture); }

    void Start()
    {
        int runs = PlayerPrefs.GetInt("runs", 0) + 1;
        PlayerPrefs.SetInt("runs", runs);
        PlayerPrefs.SetString("last", "run " + runs);
        Debug.Log("prefs runs " + PlayerPrefs.GetInt("runs") + " last '" + PlayerPrefs.GetString("last") + "'");
    }

    void Update()
    {
        Debug.Log("input " + Time.frameCount + " dt " + F(Time.deltaTime) + " | " + InputProbes.Touches() + " | " +
                  InputProbes.Acceleration());
    }
}
