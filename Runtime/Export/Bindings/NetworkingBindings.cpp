// The bindings of networking and the master server. This build carries the script interface without
// any networking behind it: every call checks its engine-object arguments and converts its texts, then
// answers with a fixed inert value or does nothing. Nothing is sent, received, resolved or listened on,
// and no socket is opened. A ping keeps a native record (address, done flag, time) that never changes.

#include "Runtime/BaseClasses/MasterServerInterface.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Mono/WrapperOwnedNatives.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/Mutex.h"

#include <string>

namespace
{
// Answers the script's networking calls with constants while keeping the argument checks a script
// can notice. Calls on a view object or a bit stream check it inside InvokeBinding before anything
// else, and master-server calls first ask for the interface. Only pings keep state: the
// constructor puts a PingRecord's address into the wrapper's m_Ptr field, the getters read it from
// there, and DestroyPing clears the field and deletes the record. Several entries simply call a
// sibling with the same check and answer, so changing one body can change other properties too.
char const kLoopback[] = "127.0.0.1";
// Plain text that doesn't parse as an IP address. The facilitator and connection-tester getters
// return it whatever a script has set.
char const kNoSystemAddress[] = "dummy-system-address";

// Crosses to scripts both by value and through pointers, so the field order and widths are part of
// the contract with the managed struct.
struct NetworkViewID
{
    SInt32 a, b, c;
};
// Three fields of 4 bytes make 12; a further field or padding stops the build here instead of
// shifting data at run time.
static_assert(sizeof(NetworkViewID) == 12, "three int32 parts");

// A ping that never gets an answer: time -1, not done. Every field access holds the lock.
struct PingRecord
{
    // Both this and isDone keep their initial values for the record's whole life; only the address
    // is written after construction.
    SInt32 time = -1;
    bool isDone = false;
    std::string ip;
    Mutex mutex;
};

// Finds the field by name in the object's own class, and returns null when there is none. The
// object must not be null, because its class is read without a test.
MonoClassField* PtrField(MonoObject* self)
{
    return mono_class_get_field_from_name(mono_object_get_class(self), "m_Ptr");
}

// Gives null for a null wrapper, for a class without the field and for a field holding zero, so
// callers need only one test for all three.
void* NativePtr(MonoObject* self)
{
    void* pointer = nullptr;
    if (self != nullptr)
        if (MonoClassField* field = PtrField(self))
            mono_field_get_value(self, field, &pointer);
    return pointer;
}

// Passes the address of the local pointer because the field is set by value: Mono copies the bytes
// found there. Unlike NativePtr this doesn't test self, so the wrapper must exist.
void SetNativePtr(MonoObject* self, void* pointer)
{
    if (MonoClassField* field = PtrField(self))
        mono_field_set_value(self, field, &pointer);
}

// The cast is unchecked. Bit streams are read through the same m_Ptr field, so call this on ping
// wrappers only.
PingRecord* PingOf(MonoObject* self)
{
    return static_cast<PingRecord*>(NativePtr(self));
}

// A script's network view: any live engine object; null or dead raises.
void CheckView(MonoObject* view)
{
    GetReference<Object>(view);
}

// No native stream is ever made in this build: every bit-stream call raises.
void CheckStream(MonoObject* stream)
{
    // A null wrapper and one whose m_Ptr is zero end here alike. Callers rely on the raise to
    // leave the function, so their following lines need no test of their own.
    if (NativePtr(stream) == nullptr)
        RaiseNullException(stream);
}

// The answer of the master-server interface is not used.
void ConsultMasterServer()
{
    static_cast<void>(GetMasterServerInterface());
}

// Gives scripts an array of length 0 instead of null, so reading its length or looping over it
// works without a null test.
MonoArray* EmptyArray(MonoClass* elementClass)
{
    return mono_array_new(mono_domain_get(), elementClass, 0);
}

// Converts and drops a text argument.
void DropText(MonoString* text)
{
    // The converted string is a temporary, freed at the end of this statement; nothing keeps the
    // text.
    static_cast<void>(MonoStringToCpp(text));
}
} // namespace

// Network -------------------------------------------------------------------------------------------

KRELO_BINDING int Network_CUSTOM_InitializeServer(int, int)
{
    return 0;
}
KRELO_BINDING void Network_CUSTOM_InitializeSecurity() {}
KRELO_BINDING void Network_CUSTOM_Disconnect(int) {}
// The player and view ID pointers of these empty calls are never read, so their content, or a
// null, makes no difference.
KRELO_BINDING void Network_CUSTOM_CloseConnection(int const*, MonoBoolean) {}
KRELO_BINDING void Network_CUSTOM_Destroy(NetworkViewID const*) {}
KRELO_BINDING void Network_CUSTOM_DestroyPlayerObjects(int const*) {}
KRELO_BINDING void Network_CUSTOM_Internal_RemoveRPCs(int const*, NetworkViewID const*, UInt32) {}
KRELO_BINDING void Network_CUSTOM_SetLevelPrefix(int) {}
KRELO_BINDING void Network_CUSTOM_SetReceivingEnabled(int const*, int, MonoBoolean) {}
KRELO_BINDING void Network_CUSTOM_Internal_SetSendingGlobal(int, MonoBoolean) {}
KRELO_BINDING void Network_CUSTOM_Internal_SetSendingSpecific(int const*, int, MonoBoolean) {}

KRELO_BINDING int Network_CUSTOM_Internal_ConnectToSingleIP(MonoString* ip, int, int, MonoString* password)
{
    DropText(ip);
    DropText(password);
    return 0;
}

KRELO_BINDING int Network_CUSTOM_Internal_ConnectToIPs(MonoArray* ips, int, int, MonoString* password)
{
    // Converts each address in array order and the password last: three addresses make four
    // conversions. An array of length 0 leaves just the password.
    const int count = mono_array_length_safe(ips);
    for (int i = 0; i < count; ++i)
        DropText(mono_array_get(ips, MonoString*, i));
    DropText(password);
    return 0;
}

KRELO_BINDING MonoArray* Network_Get_Custom_PropConnections()
{
    // No player is ever connected, and the script gets an empty array of the player type for that,
    // not null.
    return CreateStructArray(nullptr, 0, GetMonoManager()->GetCommonClasses().networkPlayer);
}

KRELO_BINDING int Network_CUSTOM_Internal_GetPlayer()
{
    return 0;
}

// Writes the same three zeros that the Unassigned property returns, so an allocated ID can't be
// told from an unassigned one. The pointer is written without a test and must be valid.
KRELO_BINDING void Network_CUSTOM_Internal_AllocateViewID(NetworkViewID* id)
{
    *id = NetworkViewID{0, 0, 0};
}

// The prefab is still resolved (null raises); nothing is made
KRELO_BINDING MonoObject* Network_CUSTOM_Instantiate(MonoObject* prefab, Vector3f const*, Quaternionf const*, int)
{
    // The return type is spelled out because a lambda returning a bare nullptr would otherwise
    // yield std::nullptr_t instead of MonoObject*.
    return InvokeBinding<MonoObject*>([&]() -> MonoObject* {
        GetReference<Object>(prefab);
        return nullptr;
    });
}

// The value is an expression placed in the function body, so it is evaluated on each call: the
// text properties make a new managed string per read, and none at start-up.
#define KRELO_NETWORK_CONSTANT(Type, Name, value)                                                   \
    KRELO_BINDING Type Network_Get_Custom_Prop##Name() { return value; }
// This line yields Network_Get_Custom_PropIsClient, returning 0. IsClient, IsServer and PeerType
// have no setter below; the other properties have one.
KRELO_NETWORK_CONSTANT(MonoBoolean, IsClient, 0)
KRELO_NETWORK_CONSTANT(MonoBoolean, IsServer, 0)
KRELO_NETWORK_CONSTANT(MonoBoolean, IsMessageQueueRunning, 0)
KRELO_NETWORK_CONSTANT(MonoBoolean, UseNat, 0)
KRELO_NETWORK_CONSTANT(MonoBoolean, UseProxy, 0)
KRELO_NETWORK_CONSTANT(int, PeerType, 0)
KRELO_NETWORK_CONSTANT(int, MinimumAllocatableViewIDs, 0)
KRELO_NETWORK_CONSTANT(int, NatFacilitatorPort, 0)
KRELO_NETWORK_CONSTANT(int, ConnectionTesterPort, 0)
KRELO_NETWORK_CONSTANT(int, MaxConnections, 0)
KRELO_NETWORK_CONSTANT(int, ProxyPort, 0)
KRELO_NETWORK_CONSTANT(float, SendRate, 0.0f)
KRELO_NETWORK_CONSTANT(MonoString*, NatFacilitatorIP, MonoStringNew(kNoSystemAddress))
KRELO_NETWORK_CONSTANT(MonoString*, ConnectionTesterIP, MonoStringNew(kNoSystemAddress))
KRELO_NETWORK_CONSTANT(MonoString*, ProxyIP, MonoStringNew(kLoopback))
KRELO_NETWORK_CONSTANT(MonoString*, IncomingPassword, MonoStringNew(""))
KRELO_NETWORK_CONSTANT(MonoString*, ProxyPassword, MonoStringNew(""))
#undef KRELO_NETWORK_CONSTANT

KRELO_BINDING int Network_CUSTOM_GetLastPing(int const*)
{
    return 0;
}
KRELO_BINDING int Network_CUSTOM_GetAveragePing(int const*)
{
    return 0;
}
// Reports through the pointer, which must be valid. The time stays at zero, so a script that waits
// for it to advance waits forever.
KRELO_BINDING void Network_CUSTOM_Internal_GetTime(double* time)
{
    *time = 0.0;
}
KRELO_BINDING int Network_CUSTOM_TestConnection(MonoBoolean)
{
    return 0;
}
KRELO_BINDING int Network_CUSTOM_TestConnectionNAT()
{
    return 0;
}
KRELO_BINDING MonoBoolean Network_CUSTOM_HavePublicAddress()
{
    return 0;
}

// Setters keep nothing
#define KRELO_NETWORK_SETTER(Type, Name)                                                            \
    KRELO_BINDING void Network_Set_Custom_Prop##Name(Type) {}
// The parameter has no name because it is never used. After a script sets SendRate to 15, the
// getter still returns 0.
KRELO_NETWORK_SETTER(float, SendRate)
KRELO_NETWORK_SETTER(MonoBoolean, IsMessageQueueRunning)
KRELO_NETWORK_SETTER(MonoBoolean, UseNat)
KRELO_NETWORK_SETTER(MonoBoolean, UseProxy)
KRELO_NETWORK_SETTER(int, MinimumAllocatableViewIDs)
KRELO_NETWORK_SETTER(int, NatFacilitatorPort)
KRELO_NETWORK_SETTER(int, ConnectionTesterPort)
KRELO_NETWORK_SETTER(int, MaxConnections)
KRELO_NETWORK_SETTER(int, ProxyPort)
#undef KRELO_NETWORK_SETTER
#define KRELO_NETWORK_TEXT_SETTER(Name)                                                             \
    KRELO_BINDING void Network_Set_Custom_Prop##Name(MonoString* value) { DropText(value); }
KRELO_NETWORK_TEXT_SETTER(IncomingPassword)
KRELO_NETWORK_TEXT_SETTER(NatFacilitatorIP)
KRELO_NETWORK_TEXT_SETTER(ConnectionTesterIP)
KRELO_NETWORK_TEXT_SETTER(ProxyIP)
KRELO_NETWORK_TEXT_SETTER(ProxyPassword)
#undef KRELO_NETWORK_TEXT_SETTER

// Network views: the view is resolved first in every call ---------------------------------------------

KRELO_BINDING void NetworkView_CUSTOM_Internal_RPC(MonoObject* view, MonoString* name, int, MonoArray*)
{
    // The view is checked before the name is converted, so a dead view raises first. The call's
    // mode and argument array are ignored.
    InvokeBinding<int>([&] {
        CheckView(view);
        DropText(name);
        return 0;
    });
}

KRELO_BINDING void NetworkView_CUSTOM_Internal_RPC_Target(MonoObject* view, MonoString* name, int const*, MonoArray*)
{
    // The 0 and nullptr only fill parameters that the other call ignores; the target player is
    // dropped here.
    NetworkView_CUSTOM_Internal_RPC(view, name, 0, nullptr);
}

KRELO_BINDING MonoObject* NetworkView_Get_Custom_PropObserved(MonoObject* view)
{
    return InvokeBinding<MonoObject*>([&]() -> MonoObject* {
        CheckView(view);
        return nullptr;
    });
}

KRELO_BINDING void NetworkView_Set_Custom_PropObserved(MonoObject* view, MonoObject*)
{
    InvokeBinding<int>([&] { CheckView(view); return 0; });
}

KRELO_BINDING int NetworkView_Get_Custom_PropStateSynchronization(MonoObject* view)
{
    return InvokeBinding<int>([&] { CheckView(view); return 0; });
}

KRELO_BINDING int NetworkView_Get_Custom_PropGroup(MonoObject* view)
{
    // Borrows the state-synchronization getter for its view check and its 0. Give this a body of
    // its own before making either answer differ.
    return NetworkView_Get_Custom_PropStateSynchronization(view);
}

KRELO_BINDING void NetworkView_Set_Custom_PropStateSynchronization(MonoObject* view, int)
{
    // Uses the observed setter only for its view check. The nullptr doesn't clear an observed
    // object, since that parameter is ignored; the group and view ID setters do the same.
    NetworkView_Set_Custom_PropObserved(view, nullptr);
}

KRELO_BINDING void NetworkView_Set_Custom_PropGroup(MonoObject* view, int)
{
    NetworkView_Set_Custom_PropObserved(view, nullptr);
}

KRELO_BINDING void NetworkView_CUSTOM_Internal_GetViewID(MonoObject* view, NetworkViewID* id)
{
    InvokeBinding<int>([&] {
        // Checking comes before writing, so a call that raises leaves the caller's ID as it was.
        CheckView(view);
        *id = NetworkViewID{0, 0, 0};
        return 0;
    });
}

KRELO_BINDING void NetworkView_CUSTOM_Internal_SetViewID(MonoObject* view, NetworkViewID const*)
{
    NetworkView_Set_Custom_PropObserved(view, nullptr);
}

KRELO_BINDING MonoBoolean NetworkView_CUSTOM_SetScope(MonoObject* view, int const*, MonoBoolean)
{
    return InvokeBinding<MonoBoolean>([&]() -> MonoBoolean {
        CheckView(view);
        return 0;
    });
}

KRELO_BINDING MonoObject* NetworkView_CUSTOM_Find(NetworkViewID const*)
{
    // There is no view object to check here, and the ID isn't read, so every lookup finds nothing.
    return nullptr;
}

// View IDs and players ------------------------------------------------------------------------------

KRELO_BINDING NetworkViewID NetworkViewID_Get_Custom_PropUnassigned()
{
    return NetworkViewID{0, 0, 0};
}

KRELO_BINDING MonoBoolean NetworkViewID_CUSTOM_Internal_IsMine(NetworkViewID const*)
{
    return 0;
}

// Every ID gets owner 0, the number that Network's Internal_GetPlayer also returns. IsMine doesn't
// compare the two; it is a constant of its own.
KRELO_BINDING void NetworkViewID_CUSTOM_Internal_GetOwner(NetworkViewID const*, int* player)
{
    *player = 0;
}

KRELO_BINDING MonoString* NetworkViewID_CUSTOM_Internal_GetString(NetworkViewID const*)
{
    return MonoStringNew("");
}

// No two IDs compare equal, an ID and itself included
KRELO_BINDING MonoBoolean NetworkViewID_CUSTOM_Internal_Compare(NetworkViewID const*, NetworkViewID const*)
{
    return 0;
}

KRELO_BINDING MonoString* NetworkPlayer_CUSTOM_Internal_GetIPAddress(int const*)
{
    return MonoStringNew("");
}

// The player pointer isn't read, so all players share the loopback address here and in GetLocalIP,
// while Internal_GetIPAddress gives an empty string.
KRELO_BINDING MonoString* NetworkViewID_CUSTOM_Internal_GetExternalIP(int const*)
{
    return MonoStringNew(kLoopback);
}

KRELO_BINDING MonoString* NetworkViewID_CUSTOM_Internal_GetLocalIP(int const*)
{
    return MonoStringNew(kLoopback);
}

#define KRELO_PLAYER_ZERO(Name)                                                                     \
    KRELO_BINDING int NetworkViewID_CUSTOM_Internal_Get##Name(int const*) { return 0; }
// Port becomes NetworkViewID_CUSTOM_Internal_GetPort, and the next three names expand in the same
// way.
KRELO_PLAYER_ZERO(Port)
KRELO_PLAYER_ZERO(ExternalPort)
KRELO_PLAYER_ZERO(LocalPort)
KRELO_PLAYER_ZERO(PlayerIndex)
#undef KRELO_PLAYER_ZERO

// Bit streams: no native stream exists, so each call raises before it touches the value ---------------

KRELO_BINDING void BitStream_CUSTOM_Serializeb(MonoObject* self, int* value)
{
    InvokeBinding<int>([&] {
        // Must stay ahead of the next line, which reads and writes through the pointer. That line
        // reduces a truth value to 0 or 1, so 5 would become 1.
        CheckStream(self);
        *value = *value != 0 ? 1 : 0;
        return 0;
    });
}

// Variadic because some parameter lists contain a comma, such as "float*, float". The last use has
// an empty suffix and yields plain BitStream_CUSTOM_Serialize. Parameters after self are unnamed,
// since the body never reads them.
#define KRELO_BITSTREAM_SERIALIZE(Suffix, ...)                                                      \
    KRELO_BINDING void BitStream_CUSTOM_Serialize##Suffix(MonoObject* self, __VA_ARGS__)            \
    {                                                                                               \
        InvokeBinding<int>([&] { CheckStream(self); return 0; });                                   \
    }
KRELO_BITSTREAM_SERIALIZE(c, UInt16*)
KRELO_BITSTREAM_SERIALIZE(s, SInt16*)
KRELO_BITSTREAM_SERIALIZE(i, int*)
KRELO_BITSTREAM_SERIALIZE(f, float*, float)
KRELO_BITSTREAM_SERIALIZE(q, Quaternionf*, float)
KRELO_BITSTREAM_SERIALIZE(v, Vector3f*, float)
KRELO_BITSTREAM_SERIALIZE(n, NetworkViewID*)
KRELO_BITSTREAM_SERIALIZE(, MonoString**)
#undef KRELO_BITSTREAM_SERIALIZE

KRELO_BINDING MonoBoolean BitStream_Get_Custom_PropIsReading(MonoObject* self)
{
    return InvokeBinding<MonoBoolean>([&]() -> MonoBoolean {
        CheckStream(self);
        return 0;
    });
}

KRELO_BINDING MonoBoolean BitStream_Get_Custom_PropIsWriting(MonoObject* self)
{
    // Same check and same 0 as IsReading, so a change to that getter would also change this one.
    return BitStream_Get_Custom_PropIsReading(self);
}

// Master server: each call asks for the interface in its manager slot first ----------------------------

KRELO_BINDING MonoString* MasterServer_Get_Custom_PropIpAddress()
{
    ConsultMasterServer();
    return MonoStringNew(kLoopback);
}

KRELO_BINDING void MasterServer_Set_Custom_PropIpAddress(MonoString* value)
{
    ConsultMasterServer();
    DropText(value);
}

KRELO_BINDING int MasterServer_Get_Custom_PropPort()
{
    ConsultMasterServer();
    return 0;
}

KRELO_BINDING int MasterServer_Get_Custom_PropUpdateRate()
{
    // Borrows the port getter for its interface request and its 0; the update rate has no value of
    // its own.
    return MasterServer_Get_Custom_PropPort();
}

KRELO_BINDING void MasterServer_Set_Custom_PropPort(int)
{
    ConsultMasterServer();
}

KRELO_BINDING void MasterServer_Set_Custom_PropUpdateRate(int)
{
    ConsultMasterServer();
}

KRELO_BINDING MonoBoolean MasterServer_Get_Custom_PropDedicatedServer()
{
    ConsultMasterServer();
    return 0;
}

KRELO_BINDING void MasterServer_Set_Custom_PropDedicatedServer(MonoBoolean)
{
    ConsultMasterServer();
}

KRELO_BINDING void MasterServer_CUSTOM_RequestHostList(MonoString* gameType)
{
    // Borrows the address setter for its two steps, asking for the interface and then converting
    // and dropping the text. No address is changed by a host list request.
    MasterServer_Set_Custom_PropIpAddress(gameType);
}

KRELO_BINDING void MasterServer_CUSTOM_RegisterHost(MonoString* gameType, MonoString* gameName, MonoString* comment)
{
    ConsultMasterServer();
    DropText(gameType);
    DropText(gameName);
    DropText(comment);
}

KRELO_BINDING void MasterServer_CUSTOM_UnregisterHost()
{
    ConsultMasterServer();
}

KRELO_BINDING void MasterServer_CUSTOM_ClearHostList()
{
    ConsultMasterServer();
}

KRELO_BINDING MonoArray* MasterServer_CUSTOM_PollHostList()
{
    ConsultMasterServer();
    // The host list is always empty but never null, so a script polling in a loop can read its
    // length.
    return EmptyArray(GetMonoManager()->GetCommonClasses().hostData);
}

// Pings -------------------------------------------------------------------------------------------

KRELO_BINDING void Ping_CUSTOM_Ping(MonoObject* self, MonoString* address)
{
    // Adopt and the Delete in DestroyPing are a pair: a record made here must be released through
    // WrapperOwnedNatives, not by a bare delete.
    PingRecord* record = WrapperOwnedNatives::Adopt(new PingRecord);
    // Written without the lock, since no other code can reach the record until the next line
    // stores its pointer in the wrapper.
    record->ip = MonoStringToCpp(address);
    SetNativePtr(self, record);
}

KRELO_BINDING MonoBoolean Ping_Get_Custom_PropIsDone(MonoObject* self)
{
    PingRecord* record = PingOf(self);
    // The null test must come before the lock, because the mutex is part of the record.
    if (record == nullptr)
        return 0;
    Mutex::AutoLock lock(record->mutex);
    return record->isDone;
}

// A destroyed ping answers -1 and the empty address
KRELO_BINDING int Ping_Get_Custom_PropTime(MonoObject* self)
{
    PingRecord* record = PingOf(self);
    if (record == nullptr)
        return -1;
    Mutex::AutoLock lock(record->mutex);
    return record->time;
}

KRELO_BINDING MonoString* Ping_Get_Custom_PropIp(MonoObject* self)
{
    PingRecord* record = PingOf(self);
    if (record == nullptr)
        return MonoStringNew("");
    // The address is copied under the lock and the managed string is made after it is released,
    // because a managed allocation can start a garbage collection, which shouldn't run while the
    // lock is held.
    std::string ip;
    {
        Mutex::AutoLock lock(record->mutex);
        ip = record->ip;
    }
    return MonoStringNew(ip);
}

KRELO_BINDING void Ping_CUSTOM_DestroyPing(MonoObject* self)
{
    PingRecord* record = PingOf(self);
    // A second destroy, or one on a wrapper that never got a record, ends here without effect.
    if (record == nullptr)
        return;
    // Cleared before the record is deleted, so later getters and a repeated destroy find null
    // instead of a freed address.
    SetNativePtr(self, nullptr);
    WrapperOwnedNatives::Delete(record);
}
