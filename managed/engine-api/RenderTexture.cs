// Textures that cameras and image filters draw into: their description (changed only while no device
// target exists), the target's creation and release, the active target, the pool of temporary
// textures, and binding one to a global shader texture property.
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public enum RenderTextureFormat { ARGB32 = 0, Depth = 1 }

    public sealed class RenderTexture : Texture
    {
        // Depth in bits: 0 none, up to 16 a 16-bit buffer, more a 24-bit one.
        public RenderTexture(int width, int height, int depth) : this(width, height, depth, RenderTextureFormat.ARGB32) { }
        public RenderTexture(int width, int height, int depth, RenderTextureFormat format)
        {
            Internal_CreateRenderTexture(this);
            this.width = width;
            this.height = height;
            this.depth = depth;
            this.format = format;
        }

        public override int width
        {
            get { return Internal_GetWidth(this); }
            set { Internal_SetWidth(this, value); }
        }
        public override int height
        {
            get { return Internal_GetHeight(this); }
            set { Internal_SetHeight(this, value); }
        }
        public extern int depth
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern RenderTextureFormat format
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern bool isPowerOfTwo
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern bool isCubemap
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern bool useMipMap
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public bool Create() { return INTERNAL_CALL_Create(this); }
        public void Release() { INTERNAL_CALL_Release(this); }
        public bool IsCreated() { return INTERNAL_CALL_IsCreated(this); }
        public void SetGlobalShaderProperty(string propertyName) { INTERNAL_CALL_SetGlobalShaderProperty(this, propertyName); }
        public void SetBorderColor(Color color) { INTERNAL_CALL_SetBorderColor(this, ref color); }
        public Vector2 GetTexelOffset()
        {
            Vector2 offset;
            Internal_GetTexelOffset(this, out offset);
            return offset;
        }

        // The render target; null is the screen.
        public static extern RenderTexture active
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        // Switching off makes the screen the target and releases every render texture.
        public static extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // A texture from the pool for the span of a frame; sizes -1 to -4 are the full, half, third and
        // quarter of the current camera's screen size.
        public static RenderTexture GetTemporary(int width, int height) { return GetTemporary(width, height, 0, RenderTextureFormat.ARGB32); }
        public static RenderTexture GetTemporary(int width, int height, int depthBuffer)
        {
            return GetTemporary(width, height, depthBuffer, RenderTextureFormat.ARGB32);
        }
        public static RenderTexture GetTemporary(int width, int height, int depthBuffer, RenderTextureFormat format)
        {
            return INTERNAL_CALL_GetTemporary(width, height, depthBuffer, format);
        }
        public static void ReleaseTemporary(RenderTexture temp) { INTERNAL_CALL_ReleaseTemporary(temp); }

        private static void Internal_CreateRenderTexture(RenderTexture rt) { INTERNAL_CALL_Internal_CreateRenderTexture(rt); }
        private static int Internal_GetWidth(RenderTexture mono) { return INTERNAL_CALL_Internal_GetWidth(mono); }
        private static int Internal_GetHeight(RenderTexture mono) { return INTERNAL_CALL_Internal_GetHeight(mono); }
        private static void Internal_SetWidth(RenderTexture mono, int width) { INTERNAL_CALL_Internal_SetWidth(mono, width); }
        private static void Internal_SetHeight(RenderTexture mono, int height) { INTERNAL_CALL_Internal_SetHeight(mono, height); }
        private static void Internal_GetTexelOffset(RenderTexture tex, out Vector2 output) { INTERNAL_CALL_Internal_GetTexelOffset(tex, out output); }

        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_CreateRenderTexture(RenderTexture rt);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern int INTERNAL_CALL_Internal_GetWidth(RenderTexture mono);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern int INTERNAL_CALL_Internal_GetHeight(RenderTexture mono);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_SetWidth(RenderTexture mono, int width);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_SetHeight(RenderTexture mono, int height);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_GetTexelOffset(RenderTexture tex, out Vector2 output);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern bool INTERNAL_CALL_Create(RenderTexture self);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Release(RenderTexture self);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern bool INTERNAL_CALL_IsCreated(RenderTexture self);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_SetGlobalShaderProperty(RenderTexture self, string propertyName);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_SetBorderColor(RenderTexture self, ref Color color);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern RenderTexture INTERNAL_CALL_GetTemporary(int width, int height, int depthBuffer, RenderTextureFormat format);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_ReleaseTemporary(RenderTexture temp);
    }
}
