// Shaders: look-up by name, support and level of detail, property ids, static values and the global
// values every shader sees.
using System;
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    // Texture-coordinate generation of a texture stage.
    public enum TexGenMode { None = 0, SphereMap = 1, Object = 2, EyeLinear = 3, CubeReflect = 4, CubeNormal = 5 }

    public sealed class Shader : Object
    {
        public static Shader Find(string name) { return INTERNAL_CALL_Find(name); }
        public static void ClearAll() { INTERNAL_CALL_ClearAll(); }
        public static int PropertyToID(string name) { return INTERNAL_CALL_PropertyToID(name); }

        public extern bool isSupported { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int maximumLOD
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern int globalMaximumLOD
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern int renderQueue { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public float GetStaticFloat(string name) { return INTERNAL_CALL_GetStaticFloat(this, name); }
        public void SetStaticFloat(string name, float value) { INTERNAL_CALL_SetStaticFloat(this, name, value); }
        public Color GetStaticColor(string name)
        {
            Color value;
            INTERNAL_CALL_GetStaticColor(this, name, out value);
            return value;
        }
        public void SetStaticColor(string name, Color color) { INTERNAL_CALL_SetStaticColor(this, name, ref color); }
        public Texture GetStaticTexture(string name) { return INTERNAL_CALL_GetStaticTexture(this, name); }
        public void SetStaticTexture(string name, Texture texture) { INTERNAL_CALL_SetStaticTexture(this, name, texture); }

        public static void SetGlobalFloat(string name, float value) { INTERNAL_CALL_SetGlobalFloat(name, value); }
        public static void SetGlobalColor(string name, Color color) { INTERNAL_CALL_SetGlobalColor(name, ref color); }
        public static void SetGlobalMatrix(string name, Matrix4x4 matrix) { INTERNAL_CALL_SetGlobalMatrix(name, ref matrix); }
        public static void SetGlobalTexture(string name, Texture texture) { INTERNAL_CALL_SetGlobalTexture(name, texture); }
        public static void SetGlobalTexGenMode(string name, TexGenMode mode) { INTERNAL_CALL_SetGlobalTexGenMode(name, mode); }
        public static void SetGlobalTextureMatrixName(string name, string matrixName)
        {
            INTERNAL_CALL_SetGlobalTextureMatrixName(name, matrixName);
        }
        public static void EnableKeyword(string keyword) { INTERNAL_CALL_EnableKeyword(keyword); }
        public static void DisableKeyword(string keyword) { INTERNAL_CALL_DisableKeyword(keyword); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern Shader INTERNAL_CALL_Find(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ClearAll();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_CALL_PropertyToID(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float INTERNAL_CALL_GetStaticFloat(Shader self, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetStaticFloat(Shader self, string name, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_GetStaticColor(Shader self, string name, out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetStaticColor(Shader self, string name, ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Texture INTERNAL_CALL_GetStaticTexture(Shader self, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetStaticTexture(Shader self, string name, Texture texture);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetGlobalFloat(string name, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetGlobalColor(string name, ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetGlobalMatrix(string name, ref Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetGlobalTexture(string name, Texture texture);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetGlobalTexGenMode(string name, TexGenMode mode);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetGlobalTextureMatrixName(string name, string matrixName);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_EnableKeyword(string keyword);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DisableKeyword(string keyword);
    }
}
