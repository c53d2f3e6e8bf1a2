// The domain loader: records the domain the scripts run in with the engine.
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public class KreloDomainLoad
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void RegisterDomainAndLoadAssemblies();

        public static void UnloadDomain() { }

        public static void Main() { RegisterDomainAndLoadAssemblies(); }
    }
}
