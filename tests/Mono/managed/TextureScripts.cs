// Test scripts that create and change textures from C#, and named cases of the texture API's refusals.
using System;
using KreloEngine;

public class TexturePainter : MonoBehaviour
{
    public static Material target;
    public static Color paint;
    public static Texture2D made;

    void Update()
    {
        if (made == null)
        {
            made = new Texture2D(4, 4, TextureFormat.ARGB32, false);
            made.filterMode = FilterMode.Point;
            target.mainTexture = made;
        }
        Color[] colors = new Color[16];
        for (int i = 0; i < colors.Length; i++)
            colors[i] = paint;
        made.SetPixels(colors);
        // One corner differs: SetPixel after SetPixels.
        Color white = new Color();
        white.r = white.g = white.b = white.a = 1;
        made.SetPixel(0, 0, white);
        made.Apply();
    }
}

public static class TextureProbes
{
    static Color Rgba(float r, float g, float b, float a)
    {
        Color c = new Color();
        c.r = r; c.g = g; c.b = b; c.a = a;
        return c;
    }

    public static void Paint(Material material, float r, float g, float b)
    {
        TexturePainter.target = material;
        TexturePainter.paint = Rgba(r, g, b, 1);
    }

    static string Run(string name)
    {
        switch (name)
        {
        case "create compressed": new Texture2D(8, 8, TextureFormat.DXT5, false); return "made";
        case "create empty": new Texture2D(0, 0, TextureFormat.ARGB32, false); return "made";
        case "create negative": new Texture2D(-4, 4); return "made";
        case "create default":
        {
            Texture2D t = new Texture2D(64, 64);
            return t.format + " " + t.mipmapCount + " " + t.width + "x" + t.height;
        }
        case "set width": new Texture2D(4, 4).width = 8; return "set";
        case "settings":
        {
            Texture2D t = new Texture2D(4, 4);
            t.filterMode = FilterMode.Trilinear;
            t.wrapMode = TextureWrapMode.Clamp;
            t.anisoLevel = 3;
            t.mipMapBias = -0.5f;
            return t.filterMode + " " + t.wrapMode + " " + t.anisoLevel + " " + t.mipMapBias;
        }
        case "pixels wrap and clamp":
        {
            Texture2D t = new Texture2D(2, 2, TextureFormat.ARGB32, false);
            t.SetPixels(new Color[4]);
            t.SetPixel(1, 0, Rgba(2, 0.5f, -1, 1));
            Color repeated = t.GetPixel(-1, 4);
            t.wrapMode = TextureWrapMode.Clamp;
            Color clamped = t.GetPixel(-1, 4);
            return repeated.r + " " + Math.Round(repeated.g, 1) + " " + repeated.b + " " + clamped.r;
        }
        case "set pixels null": new Texture2D(4, 4).SetPixels(0, 0, 2, 2, null); return "done";
        case "set pixels short": new Texture2D(4, 4).SetPixels(0, 0, 2, 2, new Color[3]); return "done";
        case "get pixels outside":
        {
            Texture2D t = new Texture2D(4, 4);
            t.SetPixel(0, 0, Rgba(1, 1, 1, 1));
            Color[] block = t.GetPixels(2, 2, 4, 4);
            return block.Length + " " + block[0].r + " " + block[15].a;
        }
        case "get pixels bad mip": return new Texture2D(4, 4).GetPixels(0, 0, 1, 1, 9).Length.ToString();
        case "get pixels negative": new Texture2D(4, 4).GetPixels(0, 0, -2, 3); return "made";
        case "load garbage":
        {
            Texture2D t = new Texture2D(4, 4);
            bool loaded = t.LoadImage(new byte[] { 1, 2, 3 });
            bool again = t.LoadImage(null);
            return loaded + " " + again + " " + t.width + "x" + t.height + " " + t.format;
        }
        case "png round trip":
        {
            Texture2D t = new Texture2D(3, 2, TextureFormat.ARGB32, false);
            t.SetPixel(2, 1, Rgba(0, 0, 1, 1));
            byte[] png = t.EncodeToPNG();
            Texture2D back = new Texture2D(1, 1);
            back.LoadImage(png);
            Color c = back.GetPixel(2, 1);
            return back.width + "x" + back.height + " " + c.r + " " + c.b;
        }
        case "png destroyed":
        {
            Texture2D t = new Texture2D(4, 4);
            KreloEngine.Object.DestroyImmediate(t);
            return (t.EncodeToPNG() == null).ToString();
        }
        case "apply destroyed":
        {
            Texture2D t = new Texture2D(4, 4);
            KreloEngine.Object.DestroyImmediate(t);
            t.Apply();
            return "applied";
        }
        case "resize":
        {
            Texture2D t = new Texture2D(4, 4);
            bool wh = t.Resize(8, 2);
            bool compressed = t.Resize(8, 8, TextureFormat.PVRTC_RGB4, false);
            bool rgb = t.Resize(16, 16, TextureFormat.RGB24, false);
            return wh + " " + compressed + " " + rgb + " " + t.width + "x" + t.height + " " + t.format + " " + t.mipmapCount;
        }
        case "pack":
        {
            Texture2D a = new Texture2D(8, 8), b = new Texture2D(16, 16);
            Texture2D atlas = new Texture2D(1, 1);
            Rect[] rects = atlas.PackTextures(new Texture2D[] { a, null, b }, 0, 64);
            return rects.Length + " " + rects[1].width + " " + (rects[0].width * atlas.width) + " " +
                   (rects[2].width * atlas.width);
        }
        case "bilinear":
        {
            Texture2D t = new Texture2D(2, 1, TextureFormat.ARGB32, false);
            t.wrapMode = TextureWrapMode.Clamp;
            t.SetPixel(0, 0, Rgba(0, 0, 0, 1));
            t.SetPixel(1, 0, Rgba(1, 1, 1, 1));
            return Math.Round(t.GetPixelBilinear(0.25f, 0.5f).r, 2).ToString();
        }
        case "cube":
        {
            Cubemap c = new Cubemap(4, TextureFormat.RGB24, false);
            c.SetPixel(CubemapFace.NegativeZ, 1, 2, Rgba(0, 1, 0, 1));
            c.Apply();
            return c.format + " " + c.width + " " + c.GetPixel(CubemapFace.NegativeZ, 1, 2).g;
        }
        case "cube bad face": return new Cubemap(4, TextureFormat.RGB24, false).GetPixel((CubemapFace)6, 0, 0).r.ToString();
        case "cube bad size": new Cubemap(6, TextureFormat.RGB24, false); return "made";
        case "global limits":
        {
            int limit = Texture.masterTextureLimit;
            AnisotropicFiltering mode = Texture.anisotropicFiltering;
            Texture.masterTextureLimit = 1;
            Texture.anisotropicFiltering = AnisotropicFiltering.ForceEnable;
            string result = Texture.masterTextureLimit + " " + Texture.anisotropicFiltering;
            Texture.masterTextureLimit = limit;
            Texture.anisotropicFiltering = mode;
            return result;
        }
        case "movie null":
        {
            MovieTexture m = null;
            m.Play();
            return "played";
        }
        }
        return "no case " + name;
    }

    // The case's result, or the type and message of what it raised.
    public static string Case(string name)
    {
        try
        {
            return Run(name);
        }
        catch (Exception e)
        {
            return e.GetType().Name + ": " + e.Message;
        }
    }

    public static void ApplyWithMipmaps(Texture2D texture) { texture.Apply(true); }

    public static string DescribeFont(Font font, Material material, char c)
    {
        Vector2 offset = new Vector2();
        offset.x = 1.5f; offset.y = -2;
        font.hackedOffset = offset;
        font.material = material;
        string result = font.HasCharacter(c) + " " + font.hackedOffset.x + " " + font.hackedOffset.y + " " +
                        (font.material == material);
        font.material = null;
        return result + " " + (font.material == null);
    }

    // Reads the text and font, sets a new text, then the other font (which does not rebuild the mesh).
    public static string DescribeTextMesh(TextMesh mesh, Font other)
    {
        string result = mesh.text + " " + mesh.font.name;
        mesh.text = "aa";
        result += " " + mesh.text;
        mesh.font = other;
        return result + " " + mesh.font.name;
    }

    public static string ClearTextMesh(TextMesh mesh)
    {
        mesh.text = null;
        mesh.font = null;
        return "[" + mesh.text + "] " + (mesh.font == null);
    }
}
