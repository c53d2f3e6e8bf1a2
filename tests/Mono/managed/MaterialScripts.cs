// Test scripts that change materials from C#.
using KreloEngine;

public class MaterialChanger : MonoBehaviour
{
    public static Material target;
    public static Texture texture;
    public static float cutoff = 0.25f;

    void Update()
    {
        Color green = new Color();
        green.g = 1; green.a = 1;
        target.color = green;
        target.mainTexture = texture;
        target.SetFloat("_Cutoff", cutoff);
    }
}

public static class MaterialProbes
{
    public static void Use(Material material, Texture texture, float cutoff)
    {
        MaterialChanger.target = material;
        MaterialChanger.texture = texture;
        MaterialChanger.cutoff = cutoff;
    }

    public static string Describe(Material material)
    {
        Color c = material.color;
        return material.shader.isSupported + " " + material.passCount + " " + material.renderQueue + " " + c.g + " " +
               material.GetFloat("_Cutoff") + " " + (Shader.PropertyToID("_Cutoff") == Shader.PropertyToID("_Cutoff")) +
               " " + (Shader.Find("No Such Shader") == null) + " " + material.GetTag("Queue", true, "none");
    }

    // Global texture settings and keywords; the names without a global texture change nothing.
    public static void GlobalTextureAndKeywords(Texture texture)
    {
        Shader.SetGlobalTexture("_ProbeGlobalTex", texture);
        Shader.SetGlobalTexGenMode("_ProbeGlobalTex", TexGenMode.SphereMap);
        Shader.SetGlobalTextureMatrixName("_ProbeGlobalTex", "_ProbeGlobalMatrix");
        Shader.SetGlobalTexGenMode("_ProbeNoSuchTex", TexGenMode.Object);
        Shader.SetGlobalTextureMatrixName("_ProbeNoSuchTex", "_ProbeGlobalMatrix");
        Shader.EnableKeyword("PROBE_ON");
        Shader.EnableKeyword("PROBE_OFF");
        Shader.DisableKeyword("PROBE_OFF");
    }

    public static int FillBlock()
    {
        MaterialPropertyBlock block = new MaterialPropertyBlock();
        int added = 0;
        for (int i = 0; i < 13; i++)
            block.AddFloat("_F", i);
        block.Clear();
        block.AddFloat("_F", 1);
        return added;
    }
}
