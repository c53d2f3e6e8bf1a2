// Exceptions as the runtime raises them for an assembly it cannot bind, and one a script raises itself,
// for the tests of how a logged exception ends the run.
using System;

public static class BindingFailureProbes
{
    public static void TypeLoad() { throw new TypeLoadException("Could not resolve type with token 01000005"); }
    public static void InsideATypeInitializer() { throw new TypeInitializationException("Probe", new BadImageFormatException("type 0xd0 not handled")); }
    public static void Argument() { throw new ArgumentException("a script's own"); }
}
