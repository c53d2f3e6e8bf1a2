// Textures that keep their pixels: creation, pixel reads and writes, upload, resizing, image loading,
// PNG export and atlas packing.
using System;
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public sealed class Texture2D : Texture
    {
        public Texture2D(int width, int height) { Internal_Create(this, width, height, TextureFormat.ARGB32, true); }
        public Texture2D(int width, int height, TextureFormat format, bool mipmap)
        {
            Internal_Create(this, width, height, format, mipmap);
        }

        public extern TextureFormat format { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int mipmapCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public void SetPixel(int x, int y, Color color) { INTERNAL_CALL_SetPixel(this, x, y, ref color); }
        public Color GetPixel(int x, int y)
        {
            Color value;
            INTERNAL_CALL_GetPixel(this, x, y, out value);
            return value;
        }
        public Color GetPixelBilinear(float u, float v)
        {
            Color value;
            INTERNAL_CALL_GetPixelBilinear(this, u, v, out value);
            return value;
        }
        public void SetPixels(Color[] colors) { SetPixels(colors, 0); }
        public void SetPixels(Color[] colors, int miplevel)
        {
            int w = Math.Max(width >> miplevel, 1), h = Math.Max(height >> miplevel, 1);
            SetPixels(0, 0, w, h, colors, miplevel);
        }
        public void SetPixels(int x, int y, int blockWidth, int blockHeight, Color[] colors)
        {
            SetPixels(x, y, blockWidth, blockHeight, colors, 0);
        }
        public void SetPixels(int x, int y, int blockWidth, int blockHeight, Color[] colors, int miplevel)
        {
            INTERNAL_CALL_SetPixels(this, x, y, blockWidth, blockHeight, colors, miplevel);
        }
        public Color[] GetPixels() { return GetPixels(0); }
        public Color[] GetPixels(int miplevel)
        {
            int w = Math.Max(width >> miplevel, 1), h = Math.Max(height >> miplevel, 1);
            return GetPixels(0, 0, w, h, miplevel);
        }
        public Color[] GetPixels(int x, int y, int blockWidth, int blockHeight)
        {
            return GetPixels(x, y, blockWidth, blockHeight, 0);
        }
        public Color[] GetPixels(int x, int y, int blockWidth, int blockHeight, int miplevel)
        {
            return INTERNAL_CALL_GetPixels(this, x, y, blockWidth, blockHeight, miplevel);
        }

        public void Apply() { INTERNAL_CALL_Apply(this, true); }
        public void Apply(bool updateMipmaps) { INTERNAL_CALL_Apply(this, updateMipmaps); }
        public bool Resize(int width, int height, TextureFormat format, bool hasMipMap)
        {
            return INTERNAL_CALL_Resize(this, width, height, format, hasMipMap);
        }
        public bool Resize(int width, int height) { return INTERNAL_CALL_Internal_ResizeWH(this, width, height); }
        public void ReadPixels(Rect source, int destX, int destY) { ReadPixels(source, destX, destY, true); }
        public void ReadPixels(Rect source, int destX, int destY, bool recalculateMipMaps)
        {
            INTERNAL_CALL_ReadPixels(this, ref source, destX, destY, recalculateMipMaps);
        }
        public bool LoadImage(byte[] data) { return INTERNAL_CALL_LoadImage(this, data); }
        public byte[] EncodeToPNG() { return INTERNAL_CALL_EncodeToPNG(this); }
        public Rect[] PackTextures(Texture2D[] textures, int padding) { return PackTextures(textures, padding, 2048); }
        public Rect[] PackTextures(Texture2D[] textures, int padding, int maximumAtlasSize)
        {
            return INTERNAL_CALL_PackTextures(this, textures, padding, maximumAtlasSize);
        }

        private static void Internal_Create(Texture2D mono, int width, int height, TextureFormat format, bool mipmap)
        {
            INTERNAL_CALL_Internal_Create(mono, width, height, format, mipmap);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_Create(Texture2D mono, int width, int height, TextureFormat format, bool mipmap);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_SetPixel(Texture2D self, int x, int y, ref Color color);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_GetPixel(Texture2D self, int x, int y, out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_GetPixelBilinear(Texture2D self, float u, float v, out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_SetPixels(Texture2D self, int x, int y, int blockWidth, int blockHeight, Color[] colors, int miplevel);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern Color[] INTERNAL_CALL_GetPixels(Texture2D self, int x, int y, int blockWidth, int blockHeight, int miplevel);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Apply(Texture2D self, bool updateMipmaps);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern bool INTERNAL_CALL_Resize(Texture2D self, int width, int height, TextureFormat format, bool hasMipMap);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern bool INTERNAL_CALL_Internal_ResizeWH(Texture2D self, int width, int height);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_ReadPixels(Texture2D self, ref Rect source, int destX, int destY, bool recalculateMipMaps);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern bool INTERNAL_CALL_LoadImage(Texture2D self, byte[] data);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern byte[] INTERNAL_CALL_EncodeToPNG(Texture2D self);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern Rect[] INTERNAL_CALL_PackTextures(Texture2D self, Texture2D[] textures, int padding, int maximumAtlasSize);
    }
}
