// Calls by name through reflection, for arguments the host cannot pass directly.
using System;
using System.Reflection;

namespace KreloEngine
{
    internal sealed class SetupCoroutine
    {
        private const BindingFlags kInstance = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.InvokeMethod;
        private const BindingFlags kStatic = BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.InvokeMethod;

        public static object InvokeMember(object behaviour, string name, object variable)
        {
            object[] args = variable == null ? null : new object[] { variable };
            return Invoke(behaviour.GetType(), name, kInstance, behaviour, args);
        }

        public static object InvokeStatic(Type klass, string name, object variable)
        {
            object[] args = variable == null ? null : new object[] { variable };
            return Invoke(klass, name, kStatic, null, args);
        }

        // A method of that name whose parameter the argument does not fit is a wrong argument, not a
        // missing method.
        private static object Invoke(Type type, string name, BindingFlags flags, object target, object[] args)
        {
            try
            {
                return type.InvokeMember(name, flags, null, target, args, null, null, null);
            }
            catch (MissingMethodException)
            {
                if (args == null || args.Length != 1)
                    throw;
                foreach (MethodInfo method in type.GetMethods(flags & ~BindingFlags.InvokeMethod))
                {
                    ParameterInfo[] parameters = method.GetParameters();
                    if (method.Name == name && parameters.Length == 1)
                        throw new ArgumentException("The argument of " + type.Name + "." + name + " is of type " +
                                                    (args[0] == null ? "null" : args[0].GetType().Name) + "; the method takes " +
                                                    parameters[0].ParameterType.Name);
                }
                throw;
            }
        }
    }
}
