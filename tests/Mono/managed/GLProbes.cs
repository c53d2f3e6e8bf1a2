// Test scripts that draw with GL and Graphics from C#: immediate geometry, the primitive modes, pixel
// matrices outside camera rendering, nine-slice textures and vertex lights.
using KreloEngine;

public static class GLProbes
{
    // A red quad over the left half, a green triangle in the lower right, on the 0..1 square.
    public static void DrawImmediate(Material material)
    {
        GL.PushMatrix();
        GL.LoadOrtho();
        material.SetPass(0);
        GL.Begin(GL.QUADS);
        GL.Color(TestValues.Rgba(1, 0, 0, 1));
        GL.Vertex3(0, 0, 0);
        GL.Vertex3(0.5f, 0, 0);
        GL.Vertex(new Vector3(0.5f, 1, 0));
        GL.Vertex3(0, 1, 0);
        GL.End();
        GL.Begin(GL.TRIANGLES);
        GL.Color(TestValues.Rgba(0, 1, 0, 1));
        GL.Vertex3(0.5f, 0, 0);
        GL.Vertex3(1, 0, 0);
        GL.Vertex3(1, 1, 0);
        GL.End();
        GL.PopMatrix();
    }

    // Each mode: "ok" or the exception's message.
    public static string BeginModes()
    {
        string result = "";
        int[] modes = { 1, 4, 5, 7, 0, 2, 3, 6, 8, -1 };
        foreach (int mode in modes)
        {
            try
            {
                GL.Begin(mode);
                GL.End();
                result += mode + ":ok ";
            }
            catch (KreloException e)
            {
                result += mode + ":" + e.Message + " ";
            }
        }
        return result.Trim();
    }

    // The model-view matrix's translation after LoadPixelMatrix without a camera rendering.
    public static string PixelMatrixOutsideRendering()
    {
        Matrix4x4 moved = new Matrix4x4();
        moved.m00 = 1; moved.m11 = 1; moved.m22 = 1; moved.m33 = 1; moved.m03 = 7;
        GL.modelview = moved;
        GL.LoadPixelMatrix();
        string before = GL.modelview.m03.ToString();
        GL.LoadPixelMatrix(0, 320, 0, 480);
        return before + " " + GL.modelview.m03;
    }

    public static void LoadCameraPixelMatrix()
    {
        GL.LoadPixelMatrix();
    }

    // The 64 x 64 texture into 200 x 100 pixels at (28, 78) with 8-pixel borders, on a y-down pixel matrix.
    public static void DrawNineSlice(Texture texture, Material material, float size)
    {
        GL.PushMatrix();
        GL.LoadPixelMatrix(0, size, size, 0);
        Graphics.DrawTexture(TestValues.MakeRect(28, 78, 200, 100), texture, TestValues.MakeRect(0, 0, 1, 1), 8, 8, 8, 8,
                             TestValues.Rgba(0.5f, 0.5f, 0.5f, 0.5f), material);
        GL.PopMatrix();
    }

    public static void DrawNothing()
    {
        Graphics.DrawTexture(TestValues.MakeRect(0, 0, 10, 10), null);
    }

    public static void SetupLights(Light[] lights)
    {
        Graphics.SetupVertexLights(lights);
    }

    public static string ScreenState()
    {
        Resolution current = Screen.currentResolution;
        string result = Screen.width + "x" + Screen.height + " " + current.width + "x" + current.height + "@" +
                        current.refreshRate + " " + Screen.resolutions.Length + " " + Screen.fullScreen;
        Screen.SetResolution(480, 320, true);
        result += " " + Screen.width + "x" + Screen.height + " " + Screen.currentResolution.width;
        Screen.lockCursor = true;
        Screen.showCursor = false;
        Screen.fullScreen = false;
        result += " " + Screen.lockCursor + " " + Screen.showCursor + " " + Screen.fullScreen;
        Screen.SetResolution(320, 480, true);
        Screen.showCursor = true;
        return result;
    }
}
