// Game objects from scripts: creation, components by type or name, tags and layers, searches by tag
// and path, and the message family.
using System;
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public sealed partial class GameObject
    {
        public GameObject() { Internal_CreateGameObject(this, null); }
        public GameObject(string name) { Internal_CreateGameObject(this, name); }
        public GameObject(string name, params Type[] components)
        {
            Internal_CreateGameObject(this, name);
            foreach (Type t in components)
                AddComponent(t);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_CreateGameObject(GameObject mono, string name);
        private static void Internal_CreateGameObject(GameObject mono, string name) { INTERNAL_CALL_Internal_CreateGameObject(mono, name); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern GameObject INTERNAL_CALL_CreatePrimitive(int type);
        public static GameObject CreatePrimitive(int type) { return INTERNAL_CALL_CreatePrimitive(type); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Component INTERNAL_CALL_GetComponent(Type type);
        public Component GetComponent(Type type) { return INTERNAL_CALL_GetComponent(type); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Component INTERNAL_CALL_GetComponentByName(string type);
        private Component GetComponentByName(string type) { return INTERNAL_CALL_GetComponentByName(type); }
        public Component GetComponent(string type) { return GetComponentByName(type); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Component[] INTERNAL_CALL_GetComponents(Type type);
        public Component[] GetComponents(Type type) { return INTERNAL_CALL_GetComponents(type); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Component INTERNAL_CALL_AddComponent(string className);
        public Component AddComponent(string className) { return INTERNAL_CALL_AddComponent(className); }
        public Component AddComponent(Type componentType) { return AddComponent(componentType.ToString()); }

        // The shortcuts whose component classes have a managed front end; the other internal calls stay
        // registered for when theirs land.
        public extern Camera camera { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Animation animation { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern ParticleEmitter particleEmitter { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Collider collider { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Rigidbody rigidbody { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern ConstantForce constantForce { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern int layer
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool isStatic
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern string tag
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern bool INTERNAL_CALL_CompareTag(string tag);
        public bool CompareTag(string tag) { return INTERNAL_CALL_CompareTag(tag); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern GameObject INTERNAL_CALL_FindGameObjectWithTag(string tag);
        public static GameObject FindWithTag(string tag) { return INTERNAL_CALL_FindGameObjectWithTag(tag); }
        public static GameObject FindGameObjectWithTag(string tag) { return INTERNAL_CALL_FindGameObjectWithTag(tag); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern GameObject[] INTERNAL_CALL_FindGameObjectsWithTag(string tag);
        public static GameObject[] FindGameObjectsWithTag(string tag) { return INTERNAL_CALL_FindGameObjectsWithTag(tag); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern GameObject INTERNAL_CALL_Find(string name);
        public static GameObject Find(string name) { return INTERNAL_CALL_Find(name); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_CALL_SendMessage(string methodName, object value, SendMessageOptions options);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_CALL_SendMessageUpwards(string methodName, object value, SendMessageOptions options);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_CALL_BroadcastMessage(string methodName, object value, SendMessageOptions options);

        public void SendMessage(string methodName) { INTERNAL_CALL_SendMessage(methodName, null, SendMessageOptions.RequireReceiver); }
        public void SendMessage(string methodName, object value) { INTERNAL_CALL_SendMessage(methodName, value, SendMessageOptions.RequireReceiver); }
        public void SendMessage(string methodName, object value, SendMessageOptions options) { INTERNAL_CALL_SendMessage(methodName, value, options); }
        public void SendMessageUpwards(string methodName) { INTERNAL_CALL_SendMessageUpwards(methodName, null, SendMessageOptions.RequireReceiver); }
        public void SendMessageUpwards(string methodName, object value) { INTERNAL_CALL_SendMessageUpwards(methodName, value, SendMessageOptions.RequireReceiver); }
        public void SendMessageUpwards(string methodName, object value, SendMessageOptions options) { INTERNAL_CALL_SendMessageUpwards(methodName, value, options); }
        public void BroadcastMessage(string methodName) { INTERNAL_CALL_BroadcastMessage(methodName, null, SendMessageOptions.RequireReceiver); }
        public void BroadcastMessage(string methodName, object value) { INTERNAL_CALL_BroadcastMessage(methodName, value, SendMessageOptions.RequireReceiver); }
        public void BroadcastMessage(string methodName, object value, SendMessageOptions options) { INTERNAL_CALL_BroadcastMessage(methodName, value, options); }
    }
}
