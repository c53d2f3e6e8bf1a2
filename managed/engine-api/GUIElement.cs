// The retained screen elements for scripts: hit tests and screen rectangles of texts and images, the image
// element's colour, texture and pixel inset, the text element's text, font, material, pixel offset and
// layout, and the GUI layer's element under a screen position.
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public class GUIElement : Behaviour
    {
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern bool INTERNAL_CALL_HitTest(GUIElement self, ref Vector3 screenPosition, Camera camera);
        public bool HitTest(Vector3 screenPosition, Camera camera) { return INTERNAL_CALL_HitTest(this, ref screenPosition, camera); }
        public bool HitTest(Vector3 screenPosition) { return INTERNAL_CALL_HitTest(this, ref screenPosition, null); }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern Rect INTERNAL_CALL_GetScreenRect(GUIElement self, Camera camera);
        public Rect GetScreenRect(Camera camera) { return INTERNAL_CALL_GetScreenRect(this, camera); }
        public Rect GetScreenRect() { return INTERNAL_CALL_GetScreenRect(this, null); }
    }

    public sealed class GUITexture : GUIElement
    {
        public extern Color color { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Texture texture { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Rect pixelInset { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    public sealed class GUIText : GUIElement
    {
        public extern string text { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Material material { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Font font { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int alignment { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int anchor { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float lineSpacing { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float tabSize { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_GetPixelOffset(GUIText self, out Vector2 offset);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_SetPixelOffset(GUIText self, ref Vector2 offset);
        public Vector2 pixelOffset
        {
            get { Vector2 offset; INTERNAL_CALL_Internal_GetPixelOffset(this, out offset); return offset; }
            set { INTERNAL_CALL_Internal_SetPixelOffset(this, ref value); }
        }
    }

    public sealed class GUILayer : Behaviour
    {
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern GUIElement INTERNAL_CALL_HitTest(GUILayer self, ref Vector3 screenPosition);
        public GUIElement HitTest(Vector3 screenPosition) { return INTERNAL_CALL_HitTest(this, ref screenPosition); }
    }
}
