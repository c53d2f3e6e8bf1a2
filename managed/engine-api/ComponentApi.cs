// Components from scripts: shortcuts to their game object's components, tags, the active switch and
// the message family, all through the owning game object.
using System;
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public partial class Component
    {
        public extern Camera camera { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Animation animation { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern ParticleEmitter particleEmitter { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Collider collider { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Rigidbody rigidbody { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern ConstantForce constantForce { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Component INTERNAL_CALL_GetComponent(Type type);
        public Component GetComponent(Type type) { return INTERNAL_CALL_GetComponent(type); }
        public Component GetComponent(string type) { return gameObject.GetComponent(type); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Component[] INTERNAL_CALL_GetComponents(Type type);
        public Component[] GetComponents(Type type) { return INTERNAL_CALL_GetComponents(type); }

        public extern bool active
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
