// Property values applied on top of a material for one draw; records are packed by the engine.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KreloEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class MaterialPropertyBlock
    {
        // The native block; read and written by native code.
        internal IntPtr m_Ptr;

        public MaterialPropertyBlock() { INTERNAL_CALL_InitBlock(this); }
        ~MaterialPropertyBlock() { INTERNAL_CALL_DestroyBlock(this); }

        public void Clear() { INTERNAL_CALL_Clear(this); }
        public void AddFloat(string name, float value) { AddFloat(Shader.PropertyToID(name), value); }
        public void AddFloat(int nameID, float value) { INTERNAL_CALL_AddFloat(this, nameID, value); }
        public void AddVector(string name, Vector4 value) { AddVector(Shader.PropertyToID(name), value); }
        public void AddVector(int nameID, Vector4 value) { INTERNAL_CALL_AddVector(this, nameID, ref value); }
        public void AddColor(string name, Color value) { AddColor(Shader.PropertyToID(name), value); }
        public void AddColor(int nameID, Color value) { INTERNAL_CALL_AddColor(this, nameID, ref value); }
        public void AddMatrix(string name, Matrix4x4 value) { AddMatrix(Shader.PropertyToID(name), value); }
        public void AddMatrix(int nameID, Matrix4x4 value) { INTERNAL_CALL_AddMatrix(this, nameID, ref value); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_InitBlock(MaterialPropertyBlock self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DestroyBlock(MaterialPropertyBlock self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Clear(MaterialPropertyBlock self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_AddFloat(MaterialPropertyBlock self, int nameID, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_AddVector(MaterialPropertyBlock self, int nameID, ref Vector4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_AddColor(MaterialPropertyBlock self, int nameID, ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_AddMatrix(MaterialPropertyBlock self, int nameID, ref Matrix4x4 value);
    }
}
