// Screen-space texture drawing and vertex lights for immediate drawing. The class is partial: its
// mesh-drawing members live beside it.
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public sealed partial class Graphics
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetupVertexLights(Light[] lights);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DrawTexture(ref Rect screenRect, Texture texture, ref Rect sourceRect,
                                                             int leftBorder, int rightBorder, int topBorder, int bottomBorder,
                                                             ref Color color, Material mat);

        public static void SetupVertexLights(Light[] lights) { INTERNAL_CALL_SetupVertexLights(lights); }

        // The source rectangle is in texture coordinates; the borders in pixels; the grey 0.5 colour shows the
        // texture unchanged.
        public static void DrawTexture(Rect screenRect, Texture texture, Rect sourceRect, int leftBorder, int rightBorder,
                                       int topBorder, int bottomBorder, Color color, Material mat)
        {
            INTERNAL_CALL_DrawTexture(ref screenRect, texture, ref sourceRect, leftBorder, rightBorder, topBorder, bottomBorder,
                                      ref color, mat);
        }

        public static void DrawTexture(Rect screenRect, Texture texture, Rect sourceRect, int leftBorder, int rightBorder,
                                       int topBorder, int bottomBorder, Color color)
        {
            DrawTexture(screenRect, texture, sourceRect, leftBorder, rightBorder, topBorder, bottomBorder, color, null);
        }

        public static void DrawTexture(Rect screenRect, Texture texture, int leftBorder, int rightBorder, int topBorder,
                                       int bottomBorder, Material mat)
        {
            DrawTexture(screenRect, texture, FullSource(), leftBorder, rightBorder, topBorder, bottomBorder, Grey(), mat);
        }

        public static void DrawTexture(Rect screenRect, Texture texture, Material mat)
        {
            DrawTexture(screenRect, texture, 0, 0, 0, 0, mat);
        }

        public static void DrawTexture(Rect screenRect, Texture texture)
        {
            DrawTexture(screenRect, texture, 0, 0, 0, 0, null);
        }

        static Rect FullSource()
        {
            Rect r = new Rect();
            r.width = 1; r.height = 1;
            return r;
        }

        static Color Grey()
        {
            Color c = new Color();
            c.r = 0.5f; c.g = 0.5f; c.b = 0.5f; c.a = 0.5f;
            return c;
        }
    }
}
