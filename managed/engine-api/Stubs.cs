// Classes the host looks up by name whose script API comes with their own subsystems (GUI,
// terrain). Each holds the fields native code reads.
// Fields below are read and written by native code.
#pragma warning disable 169, 414, 649
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KreloEngine
{
    public sealed class ControllerControllerHit { }
    public sealed class HostData { }
    [StructLayout(LayoutKind.Sequential)]
    public struct NetworkMessageInfo { public double m_TimeStamp; public NetworkPlayer m_Sender; public NetworkViewID m_ViewID; }

    public sealed class DetailPrototype { }
    public sealed class TreePrototype { }
    public sealed class SplatPrototype { }

    // The exception bindings raise for API misuse.
    public class KreloException : SystemException
    {
        public KreloException() : base("A Krelo Runtime error occurred!") { }
        public KreloException(string message) : base(message) { }
        public KreloException(string message, Exception inner) : base(message, inner) { }
    }
}
