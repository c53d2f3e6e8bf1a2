// The script face of networking in a build without networking: players and view IDs as values, bit
// streams that never have a native stream, and pings that never get an answer. The native calls answer
// with fixed inert values; no socket is ever opened.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KreloEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct NetworkPlayer
    {
        public int index;

        public override int GetHashCode() { return index; }

        public override bool Equals(object other)
        {
            if (!(other is NetworkPlayer))
                return false;
            return ((NetworkPlayer)other).index == index;
        }

        public override string ToString() { return index.ToString(); }

        // Registered without a managed caller in the player: callable by name (and by the tests)
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern string INTERNAL_CALL_Internal_GetIPAddress(ref NetworkPlayer player);
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct NetworkViewID
    {
        public int a, b, c;

        public override int GetHashCode() { return a ^ b ^ c; }

        // The native comparison: no two IDs are equal in this build, an ID and itself included
        public override bool Equals(object other)
        {
            if (!(other is NetworkViewID))
                return false;
            return Internal_Compare(this, (NetworkViewID)other);
        }

        public override string ToString() { return Internal_GetString(this); }

        [MethodImpl(MethodImplOptions.InternalCall)] private static extern string INTERNAL_CALL_Internal_GetString(ref NetworkViewID id);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern bool INTERNAL_CALL_Internal_Compare(ref NetworkViewID lhs, ref NetworkViewID rhs);
        internal static string Internal_GetString(NetworkViewID id) { return INTERNAL_CALL_Internal_GetString(ref id); }
        internal static bool Internal_Compare(NetworkViewID lhs, NetworkViewID rhs) { return INTERNAL_CALL_Internal_Compare(ref lhs, ref rhs); }

        // Registered without a managed caller in the player: callable by name (and by the tests)
        internal static extern NetworkViewID unassigned { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool INTERNAL_CALL_Internal_IsMine(ref NetworkViewID id);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void INTERNAL_CALL_Internal_GetOwner(ref NetworkViewID id, out NetworkPlayer player);
        // Answers about a player, registered under this class
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern string INTERNAL_CALL_Internal_GetExternalIP(ref NetworkPlayer player);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern string INTERNAL_CALL_Internal_GetLocalIP(ref NetworkPlayer player);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int INTERNAL_CALL_Internal_GetPort(ref NetworkPlayer player);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int INTERNAL_CALL_Internal_GetExternalPort(ref NetworkPlayer player);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int INTERNAL_CALL_Internal_GetLocalPort(ref NetworkPlayer player);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int INTERNAL_CALL_Internal_GetPlayerIndex(ref NetworkPlayer player);
    }

    // The native stream is never made here: its calls raise the null-reference exception
    public sealed class BitStream
    {
#pragma warning disable 169
        private IntPtr m_Ptr;
#pragma warning restore 169

        // Registered without a managed caller in the player: callable by name (and by the tests)
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void INTERNAL_CALL_Serializeb(BitStream self, ref int value);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void INTERNAL_CALL_Serializec(BitStream self, ref char value);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void INTERNAL_CALL_Serializes(BitStream self, ref short value);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void INTERNAL_CALL_Serializei(BitStream self, ref int value);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void INTERNAL_CALL_Serializef(BitStream self, ref float value, float maxDelta);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void INTERNAL_CALL_Serializeq(BitStream self, ref Quaternion value, float maxDelta);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void INTERNAL_CALL_Serializev(BitStream self, ref Vector3 value, float maxDelta);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void INTERNAL_CALL_Serializen(BitStream self, ref NetworkViewID value);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void INTERNAL_CALL_Serialize(BitStream self, ref string value);
        internal extern bool isReading { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal extern bool isWriting { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }

    public sealed class Ping
    {
#pragma warning disable 169
        private IntPtr m_Ptr;
#pragma warning restore 169

        [MethodImpl(MethodImplOptions.InternalCall)] public extern Ping(string address);

        public extern bool isDone { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Milliseconds; -1 while no answer came (always, in this build)
        public extern int time { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern string ip { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_DestroyPing(Ping self);
        private void DestroyPing() { INTERNAL_CALL_DestroyPing(this); }

        ~Ping() { DestroyPing(); }
    }
}
