// Cube maps: six square faces of one size and format, written and read pixel by pixel.
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public enum CubemapFace { PositiveX = 0, NegativeX = 1, PositiveY = 2, NegativeY = 3, PositiveZ = 4, NegativeZ = 5 }

    public sealed class Cubemap : Texture
    {
        public Cubemap(int size, TextureFormat format, bool mipmap) { INTERNAL_CALL_Internal_Create(this, size, format, mipmap); }

        public extern TextureFormat format { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public void SetPixel(CubemapFace face, int x, int y, Color color) { INTERNAL_CALL_SetPixel(this, face, x, y, ref color); }
        public Color GetPixel(CubemapFace face, int x, int y)
        {
            Color value;
            INTERNAL_CALL_GetPixel(this, face, x, y, out value);
            return value;
        }
        public void Apply() { INTERNAL_CALL_Apply(this, true); }
        public void Apply(bool updateMipmaps) { INTERNAL_CALL_Apply(this, updateMipmaps); }

        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_Create(Cubemap mono, int size, TextureFormat format, bool mipmap);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_SetPixel(Cubemap self, CubemapFace face, int x, int y, ref Color color);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_GetPixel(Cubemap self, CubemapFace face, int x, int y, out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Apply(Cubemap self, bool updateMipmaps);
    }
}
