// Materials, per-draw property blocks and shaders: properties by name, shader look-up by name and the
// values every shader sees.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KreloEngine
{
    public class Material : Object
    {
        public Material(string contents) { Internal_CreateWithString(this, contents); }
        public Material(Shader shader) { Internal_CreateWithShader(this, shader); }
        public Material(Material source) { Internal_CreateWithMaterial(this, source); }

        public extern Shader shader
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern int passCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int renderQueue
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // The main colour and texture: the engine's "_Color" and "_MainTex".
        public Color color { get { return GetColor("_Color"); } set { SetColor("_Color", value); } }
        public Texture mainTexture { get { return GetTexture("_MainTex"); } set { SetTexture("_MainTex", value); } }
        public Vector2 mainTextureScale
        {
            get { return GetTextureScale("_MainTex"); }
            set { SetTextureScale("_MainTex", value); }
        }
        public Vector2 mainTextureOffset
        {
            get { return GetTextureOffset("_MainTex"); }
            set { SetTextureOffset("_MainTex", value); }
        }

        public bool HasProperty(string propertyName) { return INTERNAL_CALL_HasProperty(this, propertyName); }
        public float GetFloat(string propertyName) { return INTERNAL_CALL_GetFloat(this, propertyName); }
        public void SetFloat(string propertyName, float value) { INTERNAL_CALL_SetFloat(this, propertyName, value); }
        public Color GetColor(string propertyName)
        {
            Color value;
            INTERNAL_CALL_GetColor(this, propertyName, out value);
            return value;
        }
        public void SetColor(string propertyName, Color color) { INTERNAL_CALL_SetColor(this, propertyName, ref color); }
        public Matrix4x4 GetMatrix(string propertyName)
        {
            Matrix4x4 value;
            INTERNAL_CALL_GetMatrix(this, propertyName, out value);
            return value;
        }
        public void SetMatrix(string propertyName, Matrix4x4 matrix) { INTERNAL_CALL_SetMatrix(this, propertyName, ref matrix); }
        public Texture GetTexture(string propertyName) { return INTERNAL_CALL_GetTexture(this, propertyName); }
        public void SetTexture(string propertyName, Texture texture) { INTERNAL_CALL_SetTexture(this, propertyName, texture); }
        public Vector2 GetTextureScale(string propertyName)
        {
            Vector2 value;
            INTERNAL_CALL_Internal_GetTextureScale(this, propertyName, out value);
            return value;
        }
        public Vector2 GetTextureOffset(string propertyName)
        {
            Vector2 value;
            INTERNAL_CALL_Internal_GetTextureOffset(this, propertyName, out value);
            return value;
        }
        public void SetTextureScale(string propertyName, Vector2 scale) { INTERNAL_CALL_SetTextureScale(this, propertyName, ref scale); }
        public void SetTextureOffset(string propertyName, Vector2 offset) { INTERNAL_CALL_SetTextureOffset(this, propertyName, ref offset); }
        public string GetTag(string tag, bool searchFallbacks, string defaultValue)
        {
            return INTERNAL_CALL_GetTag(this, tag, searchFallbacks, defaultValue);
        }
        public string GetTag(string tag, bool searchFallbacks) { return GetTag(tag, searchFallbacks, ""); }
        public void Lerp(Material start, Material end, float t) { INTERNAL_CALL_Lerp(this, start, end, t); }
        public void CopyPropertiesFromMaterial(Material source) { INTERNAL_CALL_CopyPropertiesFromMaterial(this, source); }
        public bool SetPass(int pass) { return INTERNAL_CALL_SetPass(this, pass); }

        static void Internal_CreateWithString(Material self, string contents) { INTERNAL_CALL_Internal_CreateWithString(self, contents); }
        static void Internal_CreateWithShader(Material self, Shader shader) { INTERNAL_CALL_Internal_CreateWithShader(self, shader); }
        static void Internal_CreateWithMaterial(Material self, Material source) { INTERNAL_CALL_Internal_CreateWithMaterial(self, source); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_CreateWithString(Material self, string contents);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_CreateWithShader(Material self, Shader shader);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_CreateWithMaterial(Material self, Material source);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_HasProperty(Material self, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float INTERNAL_CALL_GetFloat(Material self, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetFloat(Material self, string name, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_GetColor(Material self, string name, out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetColor(Material self, string name, ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_GetMatrix(Material self, string name, out Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetMatrix(Material self, string name, ref Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Texture INTERNAL_CALL_GetTexture(Material self, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetTexture(Material self, string name, Texture texture);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_GetTextureScale(Material self, string name, out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_GetTextureOffset(Material self, string name, out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetTextureScale(Material self, string name, ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetTextureOffset(Material self, string name, ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string INTERNAL_CALL_GetTag(Material self, string tag, bool searchFallbacks, string defaultValue);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Lerp(Material self, Material start, Material end, float t);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_CopyPropertiesFromMaterial(Material self, Material source);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_SetPass(Material self, int pass);
    }
}
