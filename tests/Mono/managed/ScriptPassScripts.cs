// Behaviour scripts of shader script passes: their first field receives the material being drawn, the
// second the renderer drawn.
using KreloEngine;

public class ProbeScriptPass : MonoBehaviour
{
    public Material material;
    public Renderer target;
    static string s_Log = "";

    bool OnApply()
    {
        s_Log += "apply " + material.name + (target == null ? "" : " with renderer " + target.name) + ";";
        return true;
    }
    void OnCleanup() { s_Log += "cleanup;"; }

    public static string Take()
    {
        string log = s_Log;
        s_Log = "";
        return log;
    }
}

public class UnsupportedScriptPass : MonoBehaviour
{
    bool OnIsSupported() { return false; }
}

// No callbacks: supported, but applying it draws nothing.
public class SilentScriptPass : MonoBehaviour
{
    public int notAReference;
}
