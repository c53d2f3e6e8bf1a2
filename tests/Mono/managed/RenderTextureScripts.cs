// Test scripts of render textures from C#: named cases of the render texture API and its refusals,
// reading the render target back into a texture, a camera drawing into a script's render texture, and
// an image filter that tints what its camera rendered.
using System;
using System.Collections.Generic;
using KreloEngine;

public static class RenderTextureProbes
{
    static string Describe(RenderTexture t)
    {
        return t.width + "x" + t.height + " depth" + t.depth + " " + t.format + " " + t.isPowerOfTwo + " " +
               t.isCubemap + " " + t.useMipMap + " " + t.IsCreated();
    }

    static string Run(string name, List<KreloEngine.Object> made)
    {
        RenderTexture t = new RenderTexture(64, 32, 16);
        made.Add(t);
        switch (name)
        {
        case "describe": return Describe(t);
        case "depth bits":
        {
            string result = "";
            foreach (int bits in new int[] { 24, 8, -1, 32, 0, 16 })
            {
                t.depth = bits;
                result += t.depth + " ";
            }
            return result.Trim();
        }
        case "create and release":
        {
            bool created = t.Create();
            string during = Describe(t);
            t.Release();
            return created + " " + during + " " + t.IsCreated();
        }
        case "resize created": t.Create(); t.width = 16; t.height = 8; return Describe(t);
        case "format created": t.Create(); t.format = RenderTextureFormat.Depth; return t.format.ToString();
        case "depth created": t.Create(); t.depth = 0; return t.depth.ToString();
        case "cubemap created": t.Create(); t.isCubemap = true; return t.isCubemap.ToString();
        case "mipmap created": t.Create(); t.useMipMap = true; return t.useMipMap.ToString();
        case "power of two recreates": t.width = 64; t.Create(); t.isPowerOfTwo = true; return Describe(t);
        case "create zero": t.width = 0; return t.Create() + " " + t.IsCreated();
        case "create not power of two": t.isPowerOfTwo = true; t.width = 100; return t.Create().ToString();
        case "create cube not square": t.isCubemap = true; return t.Create().ToString();
        case "create too large": t.width = 5000; return t.Create().ToString();
        case "create depth format": t.format = RenderTextureFormat.Depth; return t.Create().ToString();
        case "active made on demand":
        {
            RenderTexture.active = t;
            string result = (RenderTexture.active == t) + " " + t.IsCreated();
            RenderTexture.active = null;
            return result + " " + (RenderTexture.active == null);
        }
        case "release active":
            RenderTexture.active = t;
            t.Release();
            return (RenderTexture.active == null) + " " + t.IsCreated();
        case "switched off":
        {
            t.Create();
            RenderTexture.active = t;
            bool before = SystemInfo.supportsRenderTextures;
            RenderTexture.enabled = false;
            string result = before + " " + RenderTexture.enabled + " " + SystemInfo.supportsRenderTextures + " " +
                            SystemInfo.SupportsRenderTextureFormat(0) + " " + (RenderTexture.active == null) + " " +
                            t.IsCreated() + " " + t.Create();
            RenderTexture.active = t;
            result += " " + (RenderTexture.active == null);
            RenderTexture.enabled = true;
            return result + " " + RenderTexture.enabled + " " + SystemInfo.supportsRenderTextures;
        }
        case "temporary reused":
        {
            RenderTexture a = RenderTexture.GetTemporary(32, 16, 16);
            string first = Describe(a) + " " + a.name.StartsWith("TempBuffer ");
            RenderTexture.ReleaseTemporary(a);
            RenderTexture b = RenderTexture.GetTemporary(32, 16, 16);
            RenderTexture c = RenderTexture.GetTemporary(32, 16, 16);
            string result = first + " " + (a == b) + " " + (b == c);
            RenderTexture.ReleaseTemporary(b);
            RenderTexture.ReleaseTemporary(c);
            return result;
        }
        case "temporary refused":
            return (RenderTexture.GetTemporary(0, 16) == null) + " " + (RenderTexture.GetTemporary(16, 5000) == null);
        case "release temporary foreign": RenderTexture.ReleaseTemporary(t); return "done";
        case "release temporary null":
            RenderTexture.ReleaseTemporary(null);
            RenderTexture.DestroyImmediate(t);
            RenderTexture.ReleaseTemporary(t);
            return "done";
        case "destroyed": RenderTexture.DestroyImmediate(t); return t.width.ToString();
        case "destroyed create": RenderTexture.DestroyImmediate(t); return t.Create().ToString();
        case "border colour": t.SetBorderColor(TestValues.Rgba(1, 0, 0, 1)); return "done";
        case "texel offset": { Vector2 o = t.GetTexelOffset(); return o.x + " " + o.y; }
        }
        return "unknown case";
    }

    public static string Case(string name)
    {
        List<KreloEngine.Object> made = new List<KreloEngine.Object>();
        try
        {
            return Run(name, made);
        }
        catch (Exception e)
        {
            return e.GetType().Name + ": " + e.Message;
        }
        finally
        {
            foreach (KreloEngine.Object o in made)
                RenderTexture.DestroyImmediate(o);
        }
    }

    public static void SetGlobal(RenderTexture texture, string property) { texture.SetGlobalShaderProperty(property); }

    // An 8 x 8 texture of the format filled with white, then the rectangle of the active target read
    // into it at the destination: its pixels as "r,g,b" bytes row by row from the bottom, or the
    // exception.
    public static string Read(int format, float x, float y, float w, float h, int destX, int destY)
    {
        Texture2D texture = new Texture2D(8, 8, (TextureFormat)format, false);
        try
        {
            Color[] white = new Color[64];
            for (int i = 0; i < white.Length; i++)
                white[i] = TestValues.Rgba(1, 1, 1, 1);
            texture.SetPixels(white);
            texture.ReadPixels(TestValues.MakeRect(x, y, w, h), destX, destY);
            string result = "";
            for (int row = 0; row < 8; row++)
            {
                for (int column = 0; column < 8; column++)
                {
                    Color c = texture.GetPixel(column, row);
                    result += Bytes(c) + " ";
                }
                result = result.Trim() + "\n";
            }
            return result;
        }
        catch (Exception e)
        {
            return e.GetType().Name;
        }
        finally
        {
            Texture2D.DestroyImmediate(texture);
        }
    }

    // Mip level 1 of a white mip-mapped texture after reading the target without and then with the
    // mip maps rebuilt: "r,g,b" of its texel (2, 2) each time.
    public static string ReadWithMipMaps()
    {
        Texture2D texture = new Texture2D(8, 8, TextureFormat.ARGB32, true);
        try
        {
            Color[] white = new Color[64];
            for (int i = 0; i < white.Length; i++)
                white[i] = TestValues.Rgba(1, 1, 1, 1);
            texture.SetPixels(white);
            texture.Apply(true);
            texture.ReadPixels(TestValues.MakeRect(0, 0, 8, 8), 0, 0, false);
            string kept = Bytes(texture.GetPixels(2, 2, 1, 1, 1)[0]);
            texture.ReadPixels(TestValues.MakeRect(0, 0, 8, 8), 0, 0);
            return kept + " " + Bytes(texture.GetPixels(2, 2, 1, 1, 1)[0]);
        }
        finally
        {
            Texture2D.DestroyImmediate(texture);
        }
    }

    public static string ReadDestroyed()
    {
        Texture2D texture = new Texture2D(8, 8);
        Texture2D.DestroyImmediate(texture);
        try
        {
            texture.ReadPixels(TestValues.MakeRect(0, 0, 8, 8), 0, 0);
            return "read";
        }
        catch (Exception e)
        {
            return e.GetType().Name;
        }
    }

    // The camera draws into a new render texture of the size; its pixels come back through ReadPixels
    // as "r,g,b" of the centre and of the corner, with the active target while reading.
    public static string RenderAndReadBack(Camera camera, int size)
    {
        RenderTexture target = new RenderTexture(size, size, 16);
        Texture2D copy = new Texture2D(size, size, TextureFormat.RGB24, false);
        try
        {
            camera.targetTexture = target;
            camera.Render();
            RenderTexture.active = target;
            copy.ReadPixels(TestValues.MakeRect(0, 0, size, size), 0, 0, false);
            copy.Apply(false);
            bool wasActive = RenderTexture.active == target;
            RenderTexture.active = null;
            camera.targetTexture = null;
            Color centre = copy.GetPixel(size / 2, size / 2), corner = copy.GetPixel(1, 1);
            return wasActive + " " + Bytes(centre) + " " + Bytes(corner);
        }
        finally
        {
            Texture2D.DestroyImmediate(copy);
            RenderTexture.DestroyImmediate(target);
        }
    }

    static string Bytes(Color c)
    {
        return (int)Math.Round(c.r * 255) + "," + (int)Math.Round(c.g * 255) + "," + (int)Math.Round(c.b * 255);
    }
}

// An image filter that draws its source into its destination through a material (the source bound to
// the material's "_Source"), as one full-screen quad.
public class TintImageFilter : MonoBehaviour
{
    public static Material tint;
    public static string log = "";

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        log += source.width + "x" + source.height + (destination == null ? " to screen;" : " to texture;");
        RenderTexture.active = destination;
        tint.SetTexture("_Source", source);
        GL.PushMatrix();
        GL.LoadOrtho();
        tint.SetPass(0);
        GL.Begin(GL.QUADS);
        GL.TexCoord2(0, 0); GL.Vertex3(0, 0, 0);
        GL.TexCoord2(1, 0); GL.Vertex3(1, 0, 0);
        GL.TexCoord2(1, 1); GL.Vertex3(1, 1, 0);
        GL.TexCoord2(0, 1); GL.Vertex3(0, 1, 0);
        GL.End();
        GL.PopMatrix();
    }
}
