// The engine object wrappers: a managed Object holds its native object's instance ID and cached
// pointer (in this order; native code reads their offsets from the runtime), and the scene-graph
// classes that scripts reach.
// Fields below are read and written by native code.
#pragma warning disable 169, 414, 649
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KreloEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public partial class Object
    {
        private int m_InstanceID;
        private IntPtr m_CachedPtr;

        public int GetInstanceID() { return m_InstanceID; }

        public override bool Equals(object other) { return CompareBaseObjects(this, other as Object); }
        public override int GetHashCode() { return m_InstanceID; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_CompareBaseObjects(Object lhs, Object rhs);
        // One reference (null included) equals itself, live or destroyed: only two differ by the native side.
        private static bool CompareBaseObjects(Object lhs, Object rhs)
        {
            return (object)lhs == (object)rhs || INTERNAL_CALL_CompareBaseObjects(lhs, rhs);
        }

        public static bool operator ==(Object x, Object y) { return CompareBaseObjects(x, y); }
        public static bool operator !=(Object x, Object y) { return !CompareBaseObjects(x, y); }
        public static implicit operator bool(Object exists) { return !CompareBaseObjects(exists, null); }

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Destroy(Object obj, float t);
        public static void Destroy(Object obj) { INTERNAL_CALL_Destroy(obj, 0.0f); }
        public static void Destroy(Object obj, float t) { INTERNAL_CALL_Destroy(obj, t); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DestroyImmediate(Object obj, bool allowDestroyingAssets);
        public static void DestroyImmediate(Object obj) { INTERNAL_CALL_DestroyImmediate(obj, false); }

        public override string ToString() { return name; }
    }

    public partial class Component : Object
    {
        public extern GameObject gameObject { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Transform transform { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }

    public class Behaviour : Component
    {
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }

    public sealed partial class GameObject : Object
    {
        public extern Transform transform { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool active
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }

    public partial class Transform : Component
    {
    }

    // Components and assets that the host looks up by name; their API grows with their subsystems.
    public partial class Camera : Behaviour { }
}
