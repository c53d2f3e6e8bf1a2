// Script-side checks of the camera, light and render-settings bindings; each returns what it saw.
using System;
using KreloEngine;

public static class CameraProbes
{
    static string Flag(bool ok, string name) { return ok ? name : name + "!"; }

    public static string Settings(Camera camera)
    {
        float before = camera.projectionMatrix.m11;
        camera.fieldOfView = 30.0f;
        float after = camera.projectionMatrix.m11;
        camera.cullingMask = 1;
        bool cullKeeps = camera.projectionMatrix.m11 == after && camera.cullingMask == 1;
        Matrix4x4 identity = new Matrix4x4();
        identity.m00 = identity.m11 = identity.m22 = identity.m33 = 1.0f;
        camera.projectionMatrix = identity;
        camera.fieldOfView = 90.0f;
        bool explicitKept = camera.projectionMatrix.m11 == 1.0f;
        camera.ResetProjectionMatrix();
        bool reset = Math.Abs(camera.projectionMatrix.m11 - 1.0f) < 1e-5f;
        Color c = new Color(); c.r = 0.25f; c.g = 0.5f; c.b = 0.75f; c.a = 1.0f;
        camera.backgroundColor = c;
        bool color = camera.backgroundColor.b == 0.75f && camera.backgroundColor.r == 0.25f;
        Rect r = new Rect(); r.x = -0.5f; r.y = 0; r.width = 1; r.height = 1;
        camera.rect = r;
        bool rect = camera.rect.x == 0 && camera.rect.width == 0.5f && camera.pixelWidth == 160.0f;
        return string.Join(" ", new string[] { Flag(after > before, "fov"), Flag(cullKeeps, "cull"),
            Flag(explicitKept, "explicit"), Flag(reset, "reset"), Flag(color, "color"), Flag(rect, "rect") });
    }

    public static string Conversions(Camera camera)
    {
        Vector3 screen = camera.WorldToScreenPoint(new Vector3(0, 0, 0));
        Ray ray = camera.ScreenPointToRay(new Vector3(160, 240, 0));
        Vector3 back = camera.ScreenToWorldPoint(new Vector3(160, 240, 10));
        return string.Format("{0:F1} {1:F1} {2:F1} | {3:F2} {4:F2} | {5:F1}", screen.x, screen.y, screen.z,
            ray.direction.z, ray.origin.z, back.z);
    }

    public static string CullDistances(Camera camera)
    {
        string result = "";
        try { camera.layerCullDistances = new float[31]; result += "no exception"; }
        catch (KreloException e) { result += "[" + e.Message + "]"; }
        try { camera.layerCullDistances = null; result += " no exception"; }
        catch (NullReferenceException) { result += " null"; }
        float[] d = new float[32];
        d[3] = 42.0f;
        camera.layerCullDistances = d;
        return result + " " + camera.layerCullDistances[3] + " " + camera.layerCullDistances.Length;
    }

    public static string Lists()
    {
        string names = "";
        foreach (Camera c in Camera.allCameras)
            names += c.name + ",";
        Camera.SetupCurrent(null);
        return names + " current:" + (Camera.current == null ? "none" : Camera.current.name);
    }

    public static string Lights(Light light)
    {
        light.intensity = 9.0f;
        light.range = -1.0f;
        light.type = 0;
        light.spotAngle = 200.0f;
        Color c = new Color(); c.r = 1; c.g = 0.5f; c.b = 0; c.a = 1;
        light.color = c;
        light.cullingMask = 1 << 4;
        return string.Format("{0} {1} {2} {3} {4} spots:{5} points:{6} layer3:{7}", light.intensity, light.range,
            light.spotAngle, light.color.g, light.type, Light.GetLights(0, 4).Length, Light.GetLights(2, 4).Length,
            Light.GetLights(0, 3).Length);
    }

    public static string Render()
    {
        RenderSettings.fog = true;
        RenderSettings.fogDensity = 0.05f;
        Color a = new Color(); a.r = 0.1f; a.g = 0.2f; a.b = 0.3f; a.a = 1;
        RenderSettings.ambientLight = a;
        QualitySettings.pixelLightCount = 3;
        return string.Format("{0} {1} {2} {3} {4}", RenderSettings.fog, RenderSettings.fogDensity,
            RenderSettings.ambientLight.b, Light.pixelLightCount, QualitySettings.pixelLightCount);
    }

    public static string Lightmaps()
    {
        string result = "";
        try { LightmapSettings.lightmaps = null; } catch (NullReferenceException) { result += "null "; }
        try { LightmapSettings.lightmaps = new LightmapPack[] { new LightmapPack(), null }; }
        catch (NullReferenceException) { result += "element "; }
        result += LightmapSettings.lightmaps.Length;
        LightmapSettings.lightmaps = new LightmapPack[] { new LightmapPack(), new LightmapPack() };
        LightmapPack[] packs = LightmapSettings.lightmaps;
        return result + " " + packs.Length + " " + (packs[0].lightmap == null);
    }

    static string NameOf(Camera camera) { return camera == null ? "none" : camera.name; }

    // The main camera is looked up on every call: disabling it leaves none.
    public static string MainCamera()
    {
        Camera main = Camera.main;
        string first = NameOf(main);
        if (main != null)
            main.enabled = false;
        return first + " " + NameOf(Camera.main);
    }

    // A replacement shader and the skybox materials (the level's and the camera's own) set from C#.
    public static string Replacement(Camera camera)
    {
        Material material = new Material("Shader \"Probe/Replace\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { } } }");
        camera.SetReplacementShader(material.shader, "RenderType");
        RenderSettings.skybox = material;
        Skybox own = (Skybox)camera.GetComponent(typeof(Skybox));
        own.material = material;
        bool same = RenderSettings.skybox == material && own.material == material;
        RenderSettings.skybox = null;
        return material.shader.name + " " + same + " " + (RenderSettings.skybox == null);
    }

    // The transform members the demo's behaviour uses.
    public static string Motion(Transform transform)
    {
        transform.position = new Vector3(0, 0, -5);
        transform.LookAt(new Vector3(0, 0, 5));
        Quaternion straight = transform.rotation;
        transform.LookAt(new Vector3(5, 0, -5));
        Quaternion right = transform.rotation;
        transform.localScale = new Vector3(2, 2, 2);
        transform.RotateAroundLocal(new Vector3(0, 1, 0), (float)Math.PI);
        return string.Format("{0:F2} {1:F2} {2:F2} {3:F2} {4:F1} {5:F2}", straight.w, right.y, right.w,
            transform.position.z, transform.localScale.y, Math.Abs(transform.localRotation.w));
    }
    // Every projector member stored and read back; values a frustum would not use are stored as given.
    public static string ProjectorFrustum(Projector projector)
    {
        projector.nearClipPlane = -2.5f;
        projector.farClipPlane = 0.25f;
        projector.fieldOfView = 200.0f;
        projector.aspectRatio = 0.0f;
        projector.orthographic = true;
        projector.orthographicSize = -3.0f;
        projector.ignoreLayers = -1;
        return string.Join(" ", new string[] { projector.nearClipPlane.ToString("F2"),
            projector.farClipPlane.ToString("F2"), projector.fieldOfView.ToString("F1"),
            projector.aspectRatio.ToString("F1"), projector.orthographic.ToString(),
            projector.orthographicSize.ToString("F1"), projector.ignoreLayers.ToString() });
    }

    // The material reference, null included, and a destroyed projector refusing every call.
    public static string ProjectorMaterial(Projector projector)
    {
        Material material = new Material("Shader \"Probe/Projected\" { SubShader { Pass { } } }");
        projector.material = material;
        bool same = projector.material == material;
        projector.material = null;
        bool cleared = projector.material == null;
        projector.material = material;
        Projector extra = (Projector)projector.gameObject.AddComponent(typeof(Projector));
        KreloEngine.Object.DestroyImmediate(extra);
        string refused = "";
        try { extra.nearClipPlane = 1.0f; refused += "set!"; } catch (NullReferenceException) { refused += "set"; }
        try { Material gone = extra.material; refused += gone == null ? "+null!" : "+get!"; } catch (NullReferenceException) { refused += "+get"; }
        return material.shader.name + " " + same + " " + cleared + " " + refused;
    }

    public static void IgnoreLayer(Projector projector) { projector.ignoreLayers = 1; }
}
