// Networking from scripts in a build without networking: the front ends of the calls that the engine
// API does not declare (this build's scripts never call them, but they stay callable by name), and a
// probe that makes all of them and reports their answers.
#pragma warning disable 169
using System;
using System.Reflection;
using System.Runtime.CompilerServices;
using KreloEngine;

namespace KreloEngine
{
    public sealed class Network
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int INTERNAL_CALL_InitializeServer(int connections, int listenPort);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void INTERNAL_CALL_InitializeSecurity();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void INTERNAL_CALL_Disconnect(int timeout);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void INTERNAL_CALL_CloseConnection(ref NetworkPlayer target, bool notify);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void INTERNAL_CALL_Destroy(ref NetworkViewID id);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void INTERNAL_CALL_DestroyPlayerObjects(ref NetworkPlayer player);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void INTERNAL_CALL_Internal_RemoveRPCs(ref NetworkPlayer player, ref NetworkViewID id, uint channelMask);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void INTERNAL_CALL_SetLevelPrefix(int prefix);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void INTERNAL_CALL_SetReceivingEnabled(ref NetworkPlayer player, int group, bool enabled);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void INTERNAL_CALL_Internal_SetSendingGlobal(int group, bool enabled);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void INTERNAL_CALL_Internal_SetSendingSpecific(ref NetworkPlayer player, int group, bool enabled);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int INTERNAL_CALL_Internal_ConnectToSingleIP(string ip, int remotePort, int localPort, string password);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int INTERNAL_CALL_Internal_ConnectToIPs(string[] ips, int remotePort, int localPort, string password);
        public static extern NetworkPlayer[] connections { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int INTERNAL_CALL_Internal_GetPlayer();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void INTERNAL_CALL_Internal_AllocateViewID(out NetworkViewID id);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern KreloEngine.Object INTERNAL_CALL_Instantiate(KreloEngine.Object prefab, ref Vector3 position, ref Quaternion rotation, int group);
        public static extern bool isClient { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isServer { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isMessageQueueRunning { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool useNat { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool useProxy { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int peerType { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int minimumAllocatableViewIDs { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int natFacilitatorPort { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int connectionTesterPort { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int maxConnections { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int proxyPort { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int INTERNAL_CALL_GetLastPing(ref NetworkPlayer player);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int INTERNAL_CALL_GetAveragePing(ref NetworkPlayer player);
        public static extern float sendRate { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void INTERNAL_CALL_Internal_GetTime(out double time);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int INTERNAL_CALL_TestConnection(bool forceTest);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int INTERNAL_CALL_TestConnectionNAT();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool INTERNAL_CALL_HavePublicAddress();
        public static extern string natFacilitatorIP { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern string connectionTesterIP { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern string proxyIP { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern string incomingPassword { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern string proxyPassword { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    // The view arrives first, as the instance would
    public sealed class NetworkView
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void INTERNAL_CALL_Internal_RPC(KreloEngine.Object view, string name, int mode, object[] args);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void INTERNAL_CALL_Internal_RPC_Target(KreloEngine.Object view, string name, ref NetworkPlayer target, object[] args);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern KreloEngine.Object get_observed(KreloEngine.Object view);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void set_observed(KreloEngine.Object view, Component value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int get_stateSynchronization(KreloEngine.Object view);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void set_stateSynchronization(KreloEngine.Object view, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int get_group(KreloEngine.Object view);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void set_group(KreloEngine.Object view, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void INTERNAL_CALL_Internal_GetViewID(KreloEngine.Object view, out NetworkViewID id);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void INTERNAL_CALL_Internal_SetViewID(KreloEngine.Object view, ref NetworkViewID id);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool INTERNAL_CALL_SetScope(KreloEngine.Object view, ref NetworkPlayer player, bool relevancy);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern KreloEngine.Object INTERNAL_CALL_Find(ref NetworkViewID id);
    }

    public sealed class MasterServer
    {
        public static extern string ipAddress { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int port { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int updateRate { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool dedicatedServer { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void INTERNAL_CALL_RequestHostList(string gameType);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void INTERNAL_CALL_RegisterHost(string gameType, string gameName, string comment);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void INTERNAL_CALL_UnregisterHost();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void INTERNAL_CALL_ClearHostList();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern HostData[] INTERNAL_CALL_PollHostList();
    }
}

public static class NetworkProbes
{
    static string Raises(Action call)
    {
        try { call(); return "none"; }
        catch (Exception e) { return e.GetType().Name; }
    }

    // Every network, view and master-server call with its answer, in one text
    public static string Calls(KreloEngine.Object view, KreloEngine.Object dead)
    {
        NetworkPlayer player = new NetworkPlayer();
        NetworkViewID id = new NetworkViewID();
        id.a = 1; id.b = 2; id.c = 3;
        Vector3 position = new Vector3(1, 2, 3);
        Quaternion rotation = Quaternion.identity;
        double time = 5;
        string r = "";
        r += KreloEngine.Network.INTERNAL_CALL_InitializeServer(32, 25000) + " ";
        KreloEngine.Network.INTERNAL_CALL_InitializeSecurity();
        KreloEngine.Network.INTERNAL_CALL_Disconnect(200);
        KreloEngine.Network.INTERNAL_CALL_CloseConnection(ref player, true);
        KreloEngine.Network.INTERNAL_CALL_Destroy(ref id);
        KreloEngine.Network.INTERNAL_CALL_DestroyPlayerObjects(ref player);
        KreloEngine.Network.INTERNAL_CALL_Internal_RemoveRPCs(ref player, ref id, 0xFFFFFFFF);
        KreloEngine.Network.INTERNAL_CALL_SetLevelPrefix(3);
        KreloEngine.Network.INTERNAL_CALL_SetReceivingEnabled(ref player, 1, true);
        KreloEngine.Network.INTERNAL_CALL_Internal_SetSendingGlobal(1, true);
        KreloEngine.Network.INTERNAL_CALL_Internal_SetSendingSpecific(ref player, 1, true);
        r += KreloEngine.Network.INTERNAL_CALL_Internal_ConnectToSingleIP("127.0.0.1", 25000, 0, "secret") + " ";
        r += KreloEngine.Network.INTERNAL_CALL_Internal_ConnectToIPs(new string[] { "10.0.0.1", null, "example.invalid" }, 25000, 0, null) + " ";
        r += (KreloEngine.Network.connections != null ? KreloEngine.Network.connections.Length.ToString() : "null") + " ";
        r += KreloEngine.Network.INTERNAL_CALL_Internal_GetPlayer() + " ";
        NetworkViewID allocated;
        KreloEngine.Network.INTERNAL_CALL_Internal_AllocateViewID(out allocated);
        r += allocated.a + allocated.b + allocated.c + " ";
        r += (KreloEngine.Network.INTERNAL_CALL_Instantiate(view, ref position, ref rotation, 0) == null) + " ";
        r += Raises(delegate { KreloEngine.Network.INTERNAL_CALL_Instantiate(null, ref position, ref rotation, 0); }) + " ";
        r += KreloEngine.Network.isClient + " " + KreloEngine.Network.isServer + " " + KreloEngine.Network.isMessageQueueRunning + " " +
             KreloEngine.Network.useNat + " " + KreloEngine.Network.useProxy + " ";
        r += KreloEngine.Network.peerType + " " + KreloEngine.Network.minimumAllocatableViewIDs + " " + KreloEngine.Network.natFacilitatorPort + " " +
             KreloEngine.Network.connectionTesterPort + " " + KreloEngine.Network.maxConnections + " " + KreloEngine.Network.proxyPort + " ";
        r += KreloEngine.Network.INTERNAL_CALL_GetLastPing(ref player) + " " + KreloEngine.Network.INTERNAL_CALL_GetAveragePing(ref player) + " ";
        KreloEngine.Network.sendRate = 30;
        r += KreloEngine.Network.sendRate + " ";
        KreloEngine.Network.INTERNAL_CALL_Internal_GetTime(out time);
        r += time + " ";
        r += KreloEngine.Network.INTERNAL_CALL_TestConnection(true) + " " + KreloEngine.Network.INTERNAL_CALL_TestConnectionNAT() + " " +
             KreloEngine.Network.INTERNAL_CALL_HavePublicAddress() + " ";
        KreloEngine.Network.isMessageQueueRunning = true;
        KreloEngine.Network.useNat = true;
        KreloEngine.Network.useProxy = true;
        KreloEngine.Network.minimumAllocatableViewIDs = 5;
        KreloEngine.Network.natFacilitatorPort = 5;
        KreloEngine.Network.connectionTesterPort = 5;
        KreloEngine.Network.maxConnections = 5;
        KreloEngine.Network.proxyPort = 5;
        KreloEngine.Network.natFacilitatorIP = "10.1.1.1";
        KreloEngine.Network.connectionTesterIP = "10.1.1.2";
        KreloEngine.Network.proxyIP = "10.1.1.3";
        KreloEngine.Network.incomingPassword = "in";
        KreloEngine.Network.proxyPassword = "proxy";
        r += KreloEngine.Network.natFacilitatorIP + " " + KreloEngine.Network.connectionTesterIP + " " + KreloEngine.Network.proxyIP + " [" +
             KreloEngine.Network.incomingPassword + "] [" + KreloEngine.Network.proxyPassword + "] " + KreloEngine.Network.maxConnections + " " +
             KreloEngine.Network.useNat + " | ";

        KreloEngine.NetworkView.INTERNAL_CALL_Internal_RPC(view, "Fire", 0, new object[] { 1 });
        KreloEngine.NetworkView.INTERNAL_CALL_Internal_RPC_Target(view, "Fire", ref player, null);
        r += (KreloEngine.NetworkView.get_observed(view) == null) + " ";
        KreloEngine.NetworkView.set_observed(view, null);
        KreloEngine.NetworkView.set_stateSynchronization(view, 2);
        KreloEngine.NetworkView.set_group(view, 2);
        r += KreloEngine.NetworkView.get_stateSynchronization(view) + " " + KreloEngine.NetworkView.get_group(view) + " ";
        NetworkViewID viewID = id;
        KreloEngine.NetworkView.INTERNAL_CALL_Internal_GetViewID(view, out viewID);
        r += viewID.a + viewID.b + viewID.c + " ";
        KreloEngine.NetworkView.INTERNAL_CALL_Internal_SetViewID(view, ref id);
        r += KreloEngine.NetworkView.INTERNAL_CALL_SetScope(view, ref player, true) + " ";
        r += (KreloEngine.NetworkView.INTERNAL_CALL_Find(ref id) == null) + " ";
        // A dead or null view raises, even though the calls do nothing else
        r += Raises(delegate { KreloEngine.NetworkView.INTERNAL_CALL_Internal_RPC(dead, "Fire", 0, null); }) + " ";
        r += Raises(delegate { KreloEngine.NetworkView.get_group(null); }) + " ";
        r += Raises(delegate { NetworkViewID unused; KreloEngine.NetworkView.INTERNAL_CALL_Internal_GetViewID(dead, out unused); }) + " | ";

        MasterServer.ipAddress = "10.2.2.2";
        MasterServer.port = 23466;
        MasterServer.updateRate = 60;
        MasterServer.dedicatedServer = true;
        r += MasterServer.ipAddress + " " + MasterServer.port + " " + MasterServer.updateRate + " " + MasterServer.dedicatedServer + " ";
        MasterServer.INTERNAL_CALL_RequestHostList("game");
        MasterServer.INTERNAL_CALL_RegisterHost("game", "name", "comment");
        MasterServer.INTERNAL_CALL_UnregisterHost();
        MasterServer.INTERNAL_CALL_ClearHostList();
        HostData[] hosts = MasterServer.INTERNAL_CALL_PollHostList();
        r += (hosts != null ? hosts.Length.ToString() : "null");
        return r;
    }

    // View IDs, players, bit streams and pings: the engine API's own classes and their internal calls
    public static string Values()
    {
        NetworkViewID id = new NetworkViewID();
        id.a = 1; id.b = 6; id.c = 3;
        NetworkPlayer player = new NetworkPlayer();
        player.index = 7;
        NetworkPlayer same = new NetworkPlayer();
        same.index = 7;
        string r = id.Equals(id) + " [" + id + "] " + id.GetHashCode() + " " + id.Equals(null) + " ";
        r += player.Equals(same) + " " + player.Equals(7) + " " + player.Equals(null) + " " + player + " " + player.GetHashCode() + " ";
        NetworkViewID unassigned = NetworkViewID.unassigned;
        r += unassigned.a + unassigned.b + unassigned.c + " ";
        NetworkPlayer owner = player;
        NetworkViewID.INTERNAL_CALL_Internal_GetOwner(ref id, out owner);
        r += NetworkViewID.INTERNAL_CALL_Internal_IsMine(ref id) + " " + owner.index + " ";
        r += NetworkViewID.INTERNAL_CALL_Internal_GetExternalIP(ref player) + " " + NetworkViewID.INTERNAL_CALL_Internal_GetLocalIP(ref player) + " " +
             NetworkViewID.INTERNAL_CALL_Internal_GetPort(ref player) + " " + NetworkViewID.INTERNAL_CALL_Internal_GetExternalPort(ref player) + " " +
             NetworkViewID.INTERNAL_CALL_Internal_GetLocalPort(ref player) + " " + NetworkViewID.INTERNAL_CALL_Internal_GetPlayerIndex(ref player) + " ";
        r += "[" + NetworkPlayer.INTERNAL_CALL_Internal_GetIPAddress(ref player) + "] | ";

        // Bit streams without a native stream raise on every call, before touching the value
        BitStream stream = new BitStream();
        int b = 5;
        char c = 'c';
        short s = 5;
        float f = 5;
        Quaternion q = Quaternion.identity;
        Vector3 v = Vector3.one;
        string text = "text";
        Action[] calls = {
            delegate { BitStream.INTERNAL_CALL_Serializeb(stream, ref b); }, delegate { BitStream.INTERNAL_CALL_Serializec(stream, ref c); },
            delegate { BitStream.INTERNAL_CALL_Serializes(stream, ref s); }, delegate { BitStream.INTERNAL_CALL_Serializei(stream, ref b); },
            delegate { BitStream.INTERNAL_CALL_Serializef(stream, ref f, 0f); }, delegate { BitStream.INTERNAL_CALL_Serializeq(stream, ref q, 0f); },
            delegate { BitStream.INTERNAL_CALL_Serializev(stream, ref v, 0f); }, delegate { BitStream.INTERNAL_CALL_Serializen(stream, ref id); },
            delegate { BitStream.INTERNAL_CALL_Serialize(stream, ref text); },
            delegate { bool unused = stream.isReading; }, delegate { bool unused = stream.isWriting; },
        };
        foreach (Action call in calls)
            r += Raises(call) + " ";
        r += (b == 5 && text == "text" ? "unchanged" : "changed") + " | ";

        Ping ping = new Ping("192.0.2.1");
        r += ping.isDone + " " + ping.time + " " + ping.ip + " ";
        MethodInfo destroy = typeof(Ping).GetMethod("DestroyPing", BindingFlags.NonPublic | BindingFlags.Instance);
        destroy.Invoke(ping, null);
        destroy.Invoke(ping, null);
        r += ping.isDone + " " + ping.time + " [" + ping.ip + "]";
        return r;
    }
}
