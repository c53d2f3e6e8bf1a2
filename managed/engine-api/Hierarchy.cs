// Walking the hierarchy from scripts: a transform's children, components in a game object and its
// children (depth first, in child order), activating a whole hierarchy, and keeping objects across
// level loads.
using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public partial class Object
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DontDestroyOnLoad(Object target);
        public static void DontDestroyOnLoad(Object target) { INTERNAL_CALL_DontDestroyOnLoad(target); }
    }

    public partial class Transform
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern int INTERNAL_CALL_GetChildCount();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Transform INTERNAL_CALL_GetChild(int index);

        public Transform GetChild(int index) { return INTERNAL_CALL_GetChild(index); }
        // The live count, read on every step of a walk over the children
        internal int ChildCountForWalk() { return INTERNAL_CALL_GetChildCount(); }
    }

    public sealed partial class GameObject
    {
        public Component GetComponentInChildren(Type type)
        {
            if (active)
            {
                Component found = GetComponent(type);
                if (found)
                    return found;
            }
            Transform t = transform;
            if (!t)
                return null;
            for (int i = 0; i < t.ChildCountForWalk(); ++i)
            {
                Component found = t.GetChild(i).gameObject.GetComponentInChildren(type);
                if (found)
                    return found;
            }
            return null;
        }

        public Component[] GetComponentsInChildren(Type type) { return GetComponentsInChildren(type, false); }

        public Component[] GetComponentsInChildren(Type type, bool includeInactive)
        {
            ArrayList list = new ArrayList();
            CollectComponentsInChildren(type, list, includeInactive);
            return (Component[])list.ToArray(typeof(Component));
        }

        private void CollectComponentsInChildren(Type type, ArrayList list, bool includeInactive)
        {
            if (includeInactive || active)
            {
                Component[] found = GetComponents(type);
                if (found != null)
                    list.AddRange(found);
            }
            Transform t = transform;
            if (!t)
                return;
            for (int i = 0; i < t.ChildCountForWalk(); ++i)
                t.GetChild(i).gameObject.CollectComponentsInChildren(type, list, includeInactive);
        }

        public void SetActiveRecursively(bool state)
        {
            Transform t = transform;
            for (int i = 0; i < t.ChildCountForWalk(); ++i)
                t.GetChild(i).gameObject.SetActiveRecursively(state);
            active = state;
        }
    }

    public partial class Component
    {
        public Component[] GetComponentsInChildren(Type type) { return GetComponentsInChildren(type, false); }
        public Component[] GetComponentsInChildren(Type type, bool includeInactive)
        {
            return gameObject.GetComponentsInChildren(type, includeInactive);
        }
    }
}
