// Object cloning, hide flags and the searches over every loaded object of a managed type.
using System;
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public partial class Object
    {
        public extern int hideFlags
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object INTERNAL_CALL_Internal_CloneSingle(Object data);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object INTERNAL_CALL_Internal_InstantiateSingle(Object data, ref Vector3 pos, ref Quaternion rot);
        private static Object Internal_CloneSingle(Object data) { return INTERNAL_CALL_Internal_CloneSingle(data); }
        private static Object Internal_InstantiateSingle(Object data, Vector3 pos, Quaternion rot)
        {
            return INTERNAL_CALL_Internal_InstantiateSingle(data, ref pos, ref rot);
        }
        public static Object Instantiate(Object original) { return Internal_CloneSingle(original); }
        public static Object Instantiate(Object original, Vector3 position, Quaternion rotation)
        {
            return Internal_InstantiateSingle(original, position, rotation);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object[] INTERNAL_CALL_FindObjectsOfType(Type type);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object[] INTERNAL_CALL_FindSceneObjectsOfType(Type type);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object[] INTERNAL_CALL_FindObjectsOfTypeIncludingAssets(Type type);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object[] INTERNAL_CALL_FindObjectsOfTypeAll(Type type);
        public static Object[] FindObjectsOfType(Type type) { return INTERNAL_CALL_FindObjectsOfType(type); }
        public static Object[] FindSceneObjectsOfType(Type type) { return INTERNAL_CALL_FindSceneObjectsOfType(type); }
        public static Object[] FindObjectsOfTypeIncludingAssets(Type type) { return INTERNAL_CALL_FindObjectsOfTypeIncludingAssets(type); }
        public static Object[] FindObjectsOfTypeAll(Type type) { return INTERNAL_CALL_FindObjectsOfTypeAll(type); }

        public static Object FindObjectOfType(Type type)
        {
            Object[] found = FindObjectsOfType(type);
            return found != null && found.Length > 0 ? found[0] : null;
        }
    }
}
