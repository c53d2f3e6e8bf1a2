// Attributes the host and the script fields read.
using System;

namespace KreloEngine
{
    [AttributeUsage(AttributeTargets.Field)] public sealed class HideInInspector : Attribute { }
    [AttributeUsage(AttributeTargets.Class)] public sealed class SerializePrivateVariables : Attribute { }
    [AttributeUsage(AttributeTargets.Method)] public sealed class RPC : Attribute { }
    [AttributeUsage(AttributeTargets.Class)] public sealed class RunsInEditor : Attribute { }

    [AttributeUsage(AttributeTargets.Class, AllowMultiple = true)]
    public sealed class RequiresComponents : Attribute
    {
        public Type m_Type0;
        public Type m_Type1;
        public Type m_Type2;
        public RequiresComponents(Type requiredComponent) { m_Type0 = requiredComponent; }
        public RequiresComponents(Type requiredComponent, Type requiredComponent2)
        {
            m_Type0 = requiredComponent;
            m_Type1 = requiredComponent2;
        }
    }

    // The render queues an OnRenderObject method is called for.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class RenderBeforeQueues : Attribute
    {
        public int[] queues;
        public RenderBeforeQueues(params int[] args) { queues = args; }
    }

    // Static helpers the host calls for script classes.
    internal sealed class AttributeHelperEngine
    {
        // A class's answer once read: its attributes do not change, and reading them makes garbage.
        static readonly System.Collections.Generic.Dictionary<Type, Type[]> s_RequiredComponents =
            new System.Collections.Generic.Dictionary<Type, Type[]>();

        public static Type[] GetRequiredComponents(Type klass)
        {
            Type[] required;
            if (klass == null)
                return null;
            if (!s_RequiredComponents.TryGetValue(klass, out required))
            {
                required = ReadRequiredComponents(klass);
                s_RequiredComponents.Add(klass, required);
            }
            return required;
        }

        static Type[] ReadRequiredComponents(Type klass)
        {
            System.Collections.Generic.List<Type> result = null;
            for (; klass != null && klass != typeof(MonoBehaviour); klass = klass.BaseType)
            {
                object[] attrs = klass.GetCustomAttributes(typeof(RequiresComponents), false);
                foreach (RequiresComponents a in attrs)
                {
                    // A single attribute directly on a behaviour class: its three types as they are
                    if (result == null && attrs.Length == 1 && klass.BaseType == typeof(MonoBehaviour))
                        return new Type[] { a.m_Type0, a.m_Type1, a.m_Type2 };
                    if (result == null)
                        result = new System.Collections.Generic.List<Type>();
                    if (a.m_Type0 != null) result.Add(a.m_Type0);
                    if (a.m_Type1 != null) result.Add(a.m_Type1);
                    if (a.m_Type2 != null) result.Add(a.m_Type2);
                }
            }
            return result == null ? null : result.ToArray();
        }

        public static bool CheckIsEditorScript(Type klass)
        {
            for (; klass != null && klass != typeof(MonoBehaviour); klass = klass.BaseType)
            {
                if (klass.GetCustomAttributes(typeof(RunsInEditor), false).Length > 0)
                    return true;
            }
            return false;
        }
    }
}
