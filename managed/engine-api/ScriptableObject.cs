// Script objects that are not components: constructed with `new` (the constructor binds them to a
// native script object) or made by class name.
// An external constructor: its body is the engine's.
#pragma warning disable 824
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public class ScriptableObject : Object
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern ScriptableObject();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern ScriptableObject INTERNAL_CALL_CreateInstance(string className);
        public static ScriptableObject CreateInstance(string className) { return INTERNAL_CALL_CreateInstance(className); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetDirty(ScriptableObject self);
        public void SetDirty() { INTERNAL_CALL_SetDirty(this); }
    }
}
