// The behaviour script component: its managed instance and script, awake and start, method calls and
// coroutines, the update and render callbacks, registration with the behaviour managers, messages to
// scripts, and its stored form.
//
// Sections (each marked "[SECTION] name" below):
//   Helpers
//   Life cycle, instance and script
//   Awake, activation and reset
//   Method calls
//   Coroutines
//   Update and render callbacks
//   Registration with the managers
//   Messages
//   Stored form

#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/Mono/MainThreadQueue.h"

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/SubsystemHooks.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MainThreadQueue.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptTransfer.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

// [SECTION] Helpers

namespace
{
// Set through SetCollisionToMonoConverter. While it is null, HandleNotifications still delivers a
// collision message but hands the script a null argument.
CollisionToMonoConverter gCollisionConverter = nullptr;
}

namespace
{
// Supported-message bits of the game object.
enum
{
    // Enter and exit share one bit, so a script with either method asks for both kinds of message.
    // CalculateSupportedMessages joins the bits: a script with an enter and a stay method gives 2
    // | 1 = 3.
    kSupportsCollisionEnterExit = 2,
    kSupportsCollisionStay = 1,
    kSupportsWillRenderObject = 0x10
};

// Shared by the deferred Awake and the deferred Start, so both are queued in the same mode and
// differ in their times: -1000 for Awake, -10 for Start.
int const kDelayedAwakeMode = 7;

// An abstract class is refused only when build settings exist and their version is 2.1a1 or later.
// Content from before that, or a run without build settings, still gets an instance of such a
// class.
bool IsAbstractScriptClassRefused(MonoClass* klass)
{
    if ((mono_class_get_flags(klass) & MONO_TYPE_ATTR_ABSTRACT) == 0)
        return false;
    // Parsed once, at the first abstract class met; later calls reuse the number.
    static SInt32 const version21a1 = GetNumericVersion("2.1a1");
    BuildSettings* settings = GetBuildSettings();
    return settings != nullptr && settings->numericVersion >= version21a1;
}

// Takes the exception slot of a runtime invoke as it stands, null when nothing was thrown, so
// callers need no test of their own. The context object goes with the log entry.
void LogIfThrown(MonoObject* exception, Object const* context)
{
    if (exception != nullptr)
        LogException(reinterpret_cast<MonoException*>(exception), context);
}

// A new boxed value of the primitive parameter type converted from a boxed Int32, Single or Double
// argument; null when no numeric conversion applies.
MonoObject* ConvertNumber(int parameterCode, MonoObject* argument)
{
    // The argument must not be null, since its class is read straight away;
    // InvokeMethodOrCoroutineChecked has turned a null argument away before it gets here.
    int const argumentCode = mono_type_get_type(mono_class_get_type(mono_object_get_class(argument)));
    // A double holds each Int32 and each Single exactly, so going through it loses nothing before
    // the final conversion.
    double value = 0;
    switch (argumentCode)
    {
    case MONO_TYPE_I4: value = *static_cast<SInt32*>(mono_object_unbox(argument)); break;
    case MONO_TYPE_R4: value = *static_cast<float*>(mono_object_unbox(argument)); break;
    case MONO_TYPE_R8: value = *static_cast<double*>(mono_object_unbox(argument)); break;
    default: return nullptr;
    }
    // Equal types need no new box. The null result leaves the caller's value as it was, and if
    // that is still null the call goes through the managed invoker.
    if (argumentCode == parameterCode)
        return nullptr;
    MonoDomain* domain = mono_domain_get();
    switch (parameterCode)
    {
    case MONO_TYPE_I4:
    {
        // Toward zero, saturated to the 32-bit range (NaN gives 0)
        double truncated = std::isnan(value) ? 0.0 : std::trunc(value);
        // The clamp has to come before the cast, because casting a double outside the 32-bit range
        // to an integer is undefined in C++. So 3.7 gives 3, -3.7 gives -3 and 1e10 gives
        // 2147483647.
        truncated = std::fmax(-2147483648.0, std::fmin(2147483647.0, truncated));
        SInt32 converted = static_cast<SInt32>(truncated);
        return mono_value_box(domain, mono_get_int32_class(), &converted);
    }
    case MONO_TYPE_R4:
    {
        // Rounds to the nearest value a float can hold: the Int32 16777217 arrives as 16777216.
        float converted = static_cast<float>(value);
        return mono_value_box(domain, mono_get_single_class(), &converted);
    }
    case MONO_TYPE_R8:
        return mono_value_box(domain, mono_get_double_class(), &value);
    default:
        return nullptr;
    }
}
} // namespace

// [SECTION] Life cycle, instance and script

MonoBehaviour::MonoBehaviour(ObjectCreationMode mode)
    : Super(mode), m_Instance(nullptr), m_Class(nullptr), m_Methods(nullptr), m_Thunks(nullptr), m_MethodCache(nullptr),
      m_DidAwake(false), m_DidStart(false), m_UseGUILayout(true)
{
}

// The instance goes first, then the coroutines. Skipping the second step would leave records and
// pending delayed calls pointing at a destroyed behaviour.
MonoBehaviour::~MonoBehaviour()
{
    ReleaseMonoInstance();
    StopAllCoroutines();
}

// The handlers are registered once for the class, not for each object. That is why both are static
// and find their behaviour through the receiver pointer.
void MonoBehaviour::InitializeClass()
{
    Krelo::RegisterAllMessagesHandler(ClassID(MonoBehaviour), &HandleNotifications, &CanHandleNotifications);
}

// A behaviour on a game object has no name of its own to show; m_Name counts only without one, as
// for a scriptable object. The result is a reference into whichever object holds the name, so it
// must not outlive that object.
std::string const& MonoBehaviour::GetName() const
{
    Krelo::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetName() : m_Name;
}

// On a game object this renames the whole object, and m_Name keeps its old value. Only a change of
// the behaviour's own name marks the behaviour dirty here.
void MonoBehaviour::SetName(std::string const& name)
{
    Krelo::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
    {
        gameObject->SetName(name);
        return;
    }
    m_Name = name;
    SetDirty();
}

// Cuts the link between the behaviour and its managed object. Calling it without an instance is
// fine and just clears the class and table pointers. Coroutines are not touched, so callers that
// need them gone also call StopAllCoroutines.
void MonoBehaviour::ReleaseMonoInstance()
{
    if (m_Instance != nullptr)
    {
        MonoObject* instance = m_Instance;
        // Cleared before the wrapper is, so code that looks at the behaviour from here on finds no
        // instance instead of one half taken apart.
        m_Instance = nullptr;
        SetCachedMonoObject(nullptr);
        ClearWrapper(instance);
    }
    // The tables belong to the script and are shared by its behaviours, so the pointers are
    // dropped and nothing is freed.
    m_Class = nullptr;
    m_Methods = nullptr;
    m_Thunks = nullptr;
    m_MethodCache = nullptr;
}

// Releases the instance with its class and table pointers, and leaves running coroutines alone.
// Field values are not stored here.
void MonoBehaviour::SetInstanceNULLAndCreateBackup()
{
    if (m_Instance != nullptr)
        ReleaseMonoInstance();
}

// Binds the behaviour to a managed object of its script's class: the given one, or a new one when
// instance is null. It can return with no instance at all, for a missing or unbuilt script,
// another script kind, a missing class or a refused abstract one, so callers must test m_Instance
// afterwards. Awake is not called here.
void MonoBehaviour::RebuildMonoInstance(MonoObject* instance)
{
    // Release the old object and its coroutines
    ReleaseMonoInstance();
    // Records point to the behaviour, not to the managed object, so without this the old object's
    // coroutines would carry on beside the new instance.
    StopAllCoroutines();

    // Only behaviour and scriptable-object scripts get an object
    MonoScript* script = m_Script;
    // A missing script counts as not built and so falls out at the kind test below.
    int const kind = script != nullptr ? script->GetScriptType() : kScriptNotBuilt;
    if (kind != kScriptBehaviour && kind != kScriptScriptableObject && kind != kScriptEditorScriptableObject)
        return;
    MonoClass* klass = script->GetClass();
    if (klass == nullptr || IsAbstractScriptClassRefused(klass))
        return;

    // Adopt the given object, or make one and run its constructor
    if (instance != nullptr)
    {
        // An adopted object was constructed elsewhere, so no constructor runs on this path.
        m_Instance = instance;
        SetWrappedPtr(instance, this);
    }
    else
    {
        MonoObject* created = mono_object_new(mono_domain_get(), klass);
        if (created == nullptr)
            return;
        // The link is made in both directions before the constructor runs, so that a constructor
        // which calls into the engine already finds its native object.
        m_Instance = created;
        SetWrappedPtr(created, this);
        MonoManager* manager = GetMonoManagerPtr();
        // The counter is one higher while the constructor runs and is then set back to the saved
        // value, not just lowered by one. A constructor that leaves the counter changed therefore
        // has no lasting effect: 0 becomes 1 and ends as 0.
        int saved = manager != nullptr ? manager->GetInstanceCreationCounter() : 0;
        if (manager != nullptr)
            manager->GetInstanceCreationCounter()++;
        MonoObject* exception = nullptr;
        RuntimeObjectInitException(created, &exception);
        if (manager != nullptr)
            manager->GetInstanceCreationCounter() = saved;
        // A constructor that throws is only logged. The object stays bound and gets its tables
        // like any other.
        LogIfThrown(exception, this);
    }

    // Share the script's tables
    m_Class = klass;
    // These are addresses of the script's own containers, not copies, so they hold only as long as
    // the script keeps them. ReleaseMonoInstance resets them.
    m_Methods = &script->GetMethods();
    m_Thunks = &script->GetThunks();
    m_MethodCache = &script->GetMethodCache();
}

// Swaps the script and rebuilds the instance around the swap. With the script it already has, it
// does nothing, and a passed instance is ignored.
void MonoBehaviour::SetScript(MonoScript* script, MonoObject* instance)
{
    if (PPtr<MonoScript>(script) == m_Script)
        return;
    m_Script = script;
    // Remembered before the removal, so a behaviour outside the managers is not registered by a
    // mere change of script. Removal comes before the rebuild because RemoveFromManager calls
    // OnDisable on the old object, which must still be there.
    bool const added = IsAddedToManager();
    if (added)
        RemoveFromManager();
    RebuildMonoInstance(instance);
    if (added)
        AddToManager();
}

// [SECTION] Awake, activation and reset

void MonoBehaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The managed object of a freshly loaded behaviour; its script may load after it and not be bound yet
    if (m_Instance == nullptr)
    {
        // This has to happen before the base class's part: AddToManager returns at once without an
        // instance, so a behaviour registered there would miss its updates, its Start and its
        // OnEnable.
        MonoScript* script = m_Script;
        MonoManager* manager = GetMonoManagerPtr();
        // Only a script still in the unbuilt state is looked up and bound; one already bound keeps
        // its class.
        if (script != nullptr && script->GetScriptType() == kScriptNotBuilt && manager != nullptr)
            script->Rebuild(manager->GetMonoClassWithAssemblyIdentifier(script->GetScriptClassName(), script->GetNameSpace(),
                                                                        script->GetAssemblyIdentifier()),
                            mono_domain_get(), manager);
        if (script != nullptr && script->GetClass() != nullptr)
            RebuildMonoInstance(nullptr);
    }

    // Managers and the game object's messages
    Super::AwakeFromLoad(mode);
    // An instance made above changes what CalculateSupportedMessages answers, so the game object's
    // mask must be worked out again.
    Krelo::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
        gameObject->SetSupportedMessagesDirty();

    // Awake: deferred while active; scriptable objects at once
    if (!m_DidAwake && m_Instance != nullptr)
    {
        // The queued call ends in SetupAwake, which tests everything again, so an Awake already
        // run by Activate or AddToManager is not repeated. An inactive behaviour on a game object
        // gets no call here and is woken by Activate.
        if (IsActive())
            CallDelayed(&DelayedAwakeCall, this, -1000.0f, nullptr, 0.0f, nullptr, kDelayedAwakeMode);
        else
        {
            MonoScript* script = m_Script;
            int const kind = script != nullptr ? script->GetScriptType() : kScriptNotBuilt;
            if (kind == kScriptScriptableObject || kind == kScriptEditorScriptableObject)
            {
                // Set before the call, so an Awake that leads back here does not run twice. The
                // method is invoked directly because CallMethod refuses while IsActive is false,
                // which is the case on this branch.
                m_DidAwake = true;
                MonoObject* exception = nullptr;
                MonoMethod* awake = GetMethod(MonoScript::kAwake);
                if (awake != nullptr)
                    mono_runtime_invoke(awake, m_Instance, nullptr, &exception);
                LogIfThrown(exception, this);
            }
        }
    }

    // OnValidate
    MonoMethod* validate = GetMethod(MonoScript::kValidate);
    // OnValidate is left out when the lowest bit of mode is set. Unlike Awake it has no flag, so
    // it runs again at each load that passes this test.
    if ((mode & 1) == 0 && m_Instance != nullptr && validate != nullptr)
    {
        MonoScript* script = m_Script;
        // A behaviour script without a game object is passed over, while scriptable objects, which
        // have none by nature, still get the call.
        bool const standaloneBehaviour = script != nullptr && script->GetScriptType() == kScriptBehaviour && GetGameObjectPtr() == nullptr;
        if (!standaloneBehaviour)
        {
            MonoObject* exception = nullptr;
            mono_runtime_invoke(validate, m_Instance, nullptr, &exception);
            LogIfThrown(exception, this);
        }
    }
}

// The common end of the deferred call, Activate and AddToManager. Whichever comes first while the
// behaviour is active runs Awake, and the others find m_DidAwake set.
void MonoBehaviour::SetupAwake()
{
    if (m_DidAwake || m_Instance == nullptr || !IsActive())
        return;
    // Set first, since Awake may switch the behaviour off and on and so come back here. It is also
    // set for a script without an Awake method, as CallMethod ignores a null method;
    // RemoveFromManager relies on the flag before calling OnDisable.
    m_DidAwake = true;
    CallMethod(GetMethod(MonoScript::kAwake));
}

void MonoBehaviour::DelayedAwakeCall(Object* object, void*)
{
    static_cast<MonoBehaviour*>(object)->SetupAwake();
}

// An update or render callback may have started the behaviour already; Start then returns at its
// own flag.
void MonoBehaviour::DelayedStartCall(Object* object, void*)
{
    static_cast<MonoBehaviour*>(object)->Start();
}

void MonoBehaviour::Activate()
{
    // The base class goes first because SetupAwake does nothing while IsActive is false.
    Super::Activate();
    SetupAwake();
}

void MonoBehaviour::Deactivate(Krelo::DeactivateOperation operation)
{
    // Coroutines stop, unless the level loader deactivates
    if (operation != Krelo::kDeactivateForLevelLoad)
        StopAllCoroutines();
    Super::Deactivate(operation);
}

// Runs the script's Reset method outside play only, and only on an active behaviour. The call goes
// by name and does not depend on Awake having run.
void MonoBehaviour::Reset()
{
    if (m_Instance == nullptr || IsWorldPlaying())
        return;
    if (IsActive())
        CallMethodNoAwakeNecessary(*this, "Reset");
}

// [SECTION] Method calls

MonoObject* MonoBehaviour::CallMethod(MonoMethod* method)
{
    // The result is null for a missing method, a missing instance, an inactive behaviour, an
    // exception and a void method alike, so a caller cannot tell from it whether the method ran.
    if (method == nullptr || m_Instance == nullptr || !IsActive())
        return nullptr;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, m_Instance, nullptr, &exception);
    if (exception != nullptr)
    {
        LogException(reinterpret_cast<MonoException*>(exception), this);
        return nullptr;
    }
    return result;
}

// Unlike CallMethod this does not ask whether the behaviour is active, and it searches the
// instance's class, not the script's cache. True means the method was found and called, even if it
// threw.
bool MonoBehaviour::CallMethodIfAvailable(char const* name)
{
    if (m_Instance == nullptr)
        return false;
    MonoMethod* method = FindVoidMethod(mono_object_get_class(m_Instance), name);
    if (method == nullptr)
        return false;
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, m_Instance, nullptr, &exception);
    LogIfThrown(exception, this);
    return true;
}

void CallMethodNoAwakeNecessary(MonoBehaviour& behaviour, char const* name)
{
    behaviour.CallMethodIfAvailable(name);
}

// Looks in the cache shared through the script, by exact name. A behaviour without an instance
// finds nothing, so StartCoroutine reports that case just as it reports an unknown name.
MonoMethod* MonoBehaviour::FindMethod(char const* name) const
{
    if (m_Instance == nullptr || m_MethodCache == nullptr)
        return nullptr;
    MonoScript::MethodCache::const_iterator found = m_MethodCache->find(name);
    return found != m_MethodCache->end() ? found->second : nullptr;
}

// [SECTION] Coroutines

Coroutine* MonoBehaviour::InvokeMethodOrCoroutineChecked(MonoMethod* method, MonoObject* argument)
{
    // There is no test of IsActive here; StartCoroutine makes it before calling, while Start comes
    // straight in. The result is a record only if the method returned an enumerator that is still
    // pending. Null therefore covers both a failure and an ordinary method that ran to its end.
    if (method == nullptr || m_Instance == nullptr)
        return nullptr;
    MonoMethodSignature* signature = mono_method_signature(method);
    int const parameters = static_cast<int>(mono_signature_get_param_count(signature));
    char const* name = mono_method_get_name(method);
    MonoObject* exception = nullptr;
    MonoObject* result = nullptr;

    // No parameters: the argument is ignored
    if (parameters == 0)
        result = mono_runtime_invoke(method, m_Instance, nullptr, &exception);
    else if (argument == nullptr || parameters > 1)
    {
        // Reached when a parameter is needed but none was given, or when more than one is needed.
        // A method with two parameters called with one argument reports "with 1 parameter but the
        // function requires 2".
        MonoScript* script = m_Script;
        std::string const className = script != nullptr ? script->GetScriptClassName() : std::string();
        ErrorStringObject(Format("Failed to call function %s of class %s\n", name, className.c_str()) +
                              Format(argument == nullptr ? "Calling function %s with no parameters but the function requires %d."
                                                         : "Calling function %s with 1 parameter but the function requires %d.",
                                     name, parameters),
                          this);
        return nullptr;
    }
    else
    {
        // One parameter: passed directly, converted between numbers, or by name in managed code
        void* iterator = nullptr;
        // The iterator starts at null, so the first step yields the only parameter's type.
        MonoType* parameter = mono_signature_get_params(signature, &iterator);
        void* value = nullptr;
        if (!MatchArgumentToParameter(parameter, argument, &value))
        {
            // Lets a script pass a number of another type: a boxed Single 2.9 for an Int32
            // parameter is passed as 2. A type with no such conversion leaves value null and takes
            // the managed route below.
            MonoObject* converted = ConvertNumber(mono_type_get_type(parameter), argument);
            if (converted != nullptr)
                value = mono_object_unbox(converted);
        }
        if (value != nullptr)
        {
            void* arguments[] = {value};
            result = mono_runtime_invoke(method, m_Instance, arguments, &exception);
        }
        else
        {
            // The last resort hands the whole call to a managed helper that gets the object, the
            // method's name and the argument. Without the helper the method is not called and
            // nothing is logged.
            MonoManager* manager = GetMonoManagerPtr();
            MonoMethod* invoker = manager != nullptr ? manager->GetCommonClasses().invokeMember : nullptr;
            if (invoker == nullptr)
                return nullptr;
            void* arguments[] = {m_Instance, MonoStringNew(name), argument};
            result = mono_runtime_invoke(invoker, nullptr, arguments, &exception);
        }
    }
    if (exception != nullptr)
    {
        LogException(reinterpret_cast<MonoException*>(exception), this);
        return nullptr;
    }
    // A void method gives a null result and stops here; a returned object still has to pass the
    // declared-type test before it starts anything.
    return result != nullptr ? HandleCoroutineReturnValue(method, result) : nullptr;
}

Coroutine* MonoBehaviour::HandleCoroutineReturnValue(MonoMethod* method, MonoObject* result)
{
    // Only a method declared to return IEnumerator starts a coroutine
    MonoManager* manager = GetMonoManagerPtr();
    // The declared type decides, not the type of the object that came back: a method declared to
    // return object starts nothing even if it returns an enumerator. Messages and named calls both
    // pass through this test.
    MonoType* returnType = mono_signature_get_return_type(mono_method_signature(method));
    if (result == nullptr || manager == nullptr || returnType == nullptr ||
        mono_class_from_mono_type(returnType) != manager->GetCommonClasses().iEnumerator)
        return nullptr;
    return CreateCoroutine(result, method);
}

Coroutine* MonoBehaviour::CreateCoroutine(MonoObject* enumerator, MonoMethod* method)
{
    // The enumerator's accessors (explicit interface implementations included)
    MonoClass* klass = mono_object_get_class(enumerator);
    // The leading :: is needed, because the member FindMethod, which searches the script's cache
    // by name alone, would otherwise hide the global function.
    MonoMethod* moveNext = ::FindMethod(klass, "MoveNext", false);
    // Matching the end of the name also finds an explicit implementation, whose name carries its
    // interface in front, as in System.Collections.IEnumerator.get_Current.
    MonoMethod* current = FindGetMethodSubstringEndsWith(klass, "get_Current");
    if (moveNext == nullptr || current == nullptr)
    {
        // The method is null when a script handed over the enumerator itself, so there is no name
        // to print.
        if (method != nullptr)
            LogStringObject(Format("Coroutine '%s' couldn't be started!", mono_method_get_name(method)), this);
        else
            LogStringObject("Coroutine couldn't be started!", this);
        return nullptr;
    }

    // The record, held by its creator while it takes its first step
    GetMainThreadQueue().RunPending();
    Coroutine* coroutine = new Coroutine();
    coroutine->m_CoroutineEnumerator = enumerator;
    // The record lies in native memory and holds the enumerator as a raw pointer. The handle keeps
    // the collector from freeing the object, and its pinning (the 1) from moving it, as long as
    // the record lives.
    coroutine->m_CoroutineEnumeratorGCHandle = mono_gchandle_new(enumerator, 1);
    coroutine->m_CoroutineMethod = method;
    coroutine->m_MoveNext = moveNext;
    // A class's MoveNext of the usual form (bool, no parameters) is called through its entry point
    coroutine->m_MoveNextThunk = reinterpret_cast<Coroutine::MoveNextThunk>(GetMoveNextThunk(moveNext));
    coroutine->m_Current = current;
    coroutine->m_CurrentThunk = reinterpret_cast<Coroutine::CurrentThunk>(GetCurrentThunk(current));
    coroutine->m_Behaviour = this;
    // This is the creator's reference. It keeps the record alive through Run even if the
    // enumerator ends in its first step, so the count can still be read afterwards.
    coroutine->m_RefCount = 1;
    coroutine->m_ActiveIn = this;
    // New records go to the end, so the list runs from oldest to newest. With A and B listed, C
    // gets B as its previous, B's next becomes C, and C becomes the last.
    coroutine->m_PreviousActive = m_LastActiveCoroutine;
    coroutine->m_NextActive = nullptr;
    if (m_LastActiveCoroutine != nullptr)
        m_LastActiveCoroutine->m_NextActive = coroutine;
    else
        m_FirstActiveCoroutine = coroutine;
    m_LastActiveCoroutine = coroutine;
    ++m_ActiveCoroutineCount;
    // The first step runs at once, inside the script's call to start the coroutine. The record
    // must be fully linked by now, because that step may stop the behaviour's coroutines, and
    // StopAllCoroutines finds them through the list.
    Coroutine::Run(coroutine);

    // Still pending: hand it back; else it is freed here
    bool const pending = coroutine->m_RefCount > 1;
    // The count had to be read before this line, which may free the record. A coroutine that ended
    // goes from 1 to 0 and null is returned; one with a pending continuation goes from 2 to 1 and
    // stays.
    Coroutine::CleanupCoroutine(coroutine);
    return pending ? coroutine : nullptr;
}

// A null record passes straight through as a null handle. A script thus gets null both when the
// coroutine could not start and when it ended in its first step. If the handle cannot be made, the
// coroutine itself still goes on.
MonoObject* MonoBehaviour::CreateManagedCoroutine(Coroutine* coroutine)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().coroutine : nullptr;
    MonoClassField* field = klass != nullptr ? mono_class_get_field_from_name(klass, "m_Ptr") : nullptr;
    if (coroutine == nullptr || field == nullptr)
        return nullptr;
    MonoObject* handle = mono_object_new(mono_domain_get(), klass);
    if (handle == nullptr)
        return nullptr;
    coroutine->SetManagedHandle(handle, field);
    return handle;
}

Coroutine* MonoBehaviour::StartCoroutine(char const* name, MonoObject* argument)
{
    if (!IsActive())
    {
        ErrorStringObject(Format("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name,
                                 GetName().c_str()),
                          this);
        return nullptr;
    }
    MonoMethod* method = FindMethod(name);
    if (method == nullptr)
    {
        ErrorStringObject(Format("Coroutine '%s' couldn't be started!", name), this);
        return nullptr;
    }
    return InvokeMethodOrCoroutineChecked(method, argument);
}

MonoObject* MonoBehaviour::StartCoroutineManaged(char const* name, MonoObject* argument)
{
    return CreateManagedCoroutine(StartCoroutine(name, argument));
}

// Starts from an enumerator the script made itself. No method is known, so the record's
// m_CoroutineMethod stays null and a failure is reported without a name.
MonoObject* MonoBehaviour::StartCoroutineManaged2(MonoObject* enumerator)
{
    if (!IsActive())
    {
        ErrorStringObject(
            Format("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName().c_str()), this);
        return nullptr;
    }
    if (enumerator == nullptr)
    {
        WarningStringObject("Coroutine couldn't be started!", this);
        return nullptr;
    }
    return CreateManagedCoroutine(CreateCoroutine(enumerator, nullptr));
}

void MonoBehaviour::StopCoroutine(char const* name)
{
    // Pending continuations and waits on downloads of coroutines started by that name
    if (DelayedCallManager* manager = GetDelayedCallManager())
    {
        // A waiting coroutine may be queued in one of two forms, an ordinary continuation or a
        // wait on a download, whose user data are different records. Each therefore needs its own
        // cancel call with its own comparison; the name travels as the cancel data.
        manager->CancelCallDelayed(this, &Coroutine::ContinueCoroutine, &Coroutine::CompareCoroutineMethodName,
                                   const_cast<char*>(name));
        manager->CancelCallDelayed(this, &WWWDelayCall::Callback, &Coroutine::CompareDownloadWaitMethodName,
                                   const_cast<char*>(name));
    }
}

void MonoBehaviour::StopAllCoroutines()
{
    // Most calls come from deactivation and destruction, so a behaviour without coroutines leaves
    // here before the delayed calls are searched.
    if (m_FirstActiveCoroutine == nullptr)
        return;

    // Cancel the pending continuations (their clean-ups release the records)
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->CancelCallDelayed2(this, &Coroutine::ContinueCoroutine, &WWWDelayCall::Callback);

    // The rest leave this behaviour (the chain stays linked while it is walked); a wait on another
    // coroutine is given up
    Coroutine* const remaining = m_FirstActiveCoroutine;
    // The list is emptied before any record is let go. A record released further down then has no
    // m_ActiveIn, and RemoveCoroutine leaves the behaviour's list and count alone.
    m_FirstActiveCoroutine = m_LastActiveCoroutine = nullptr;
    m_ActiveCoroutineCount = 0;
    for (Coroutine* coroutine = remaining; coroutine != nullptr; coroutine = coroutine->m_NextActive)
    {
        // Records that somebody still holds live on without an owner, so none of them may keep a
        // pointer to this behaviour.
        coroutine->m_Behaviour = nullptr;
        coroutine->m_ActiveIn = nullptr;
    }
    for (Coroutine* coroutine = remaining; coroutine != nullptr;)
    {
        // Read first, because the links are cleared on the next line and the clean-up below may
        // free the record.
        Coroutine* const next = coroutine->m_NextActive;
        coroutine->m_PreviousActive = coroutine->m_NextActive = nullptr;
        // A coroutine waiting for another has no delayed call to cancel. The link is cut on both
        // sides, so the other one does not try to resume this record when it ends, and then the
        // reference held for the wait is dropped.
        if (Coroutine* other = coroutine->m_WaitingFor)
        {
            other->m_ContinueWhenFinished = nullptr;
            coroutine->m_WaitingFor = nullptr;
            Coroutine::CleanupCoroutine(coroutine);
        }
        coroutine = next;
    }
}

void MonoBehaviour::RemoveCoroutine(Coroutine* coroutine)
{
    // A record already detached by StopAllCoroutines, or never listed here, is left alone; without
    // this the count would be lowered for a record that is not in the list.
    if (coroutine->m_ActiveIn != this)
        return;
    // With A, B and C listed, removing B joins A to C in both directions. Removing A makes B the
    // first, removing C makes B the last, and removing the only record leaves both ends null.
    if (coroutine->m_PreviousActive != nullptr)
        coroutine->m_PreviousActive->m_NextActive = coroutine->m_NextActive;
    else
        m_FirstActiveCoroutine = coroutine->m_NextActive;
    if (coroutine->m_NextActive != nullptr)
        coroutine->m_NextActive->m_PreviousActive = coroutine->m_PreviousActive;
    else
        m_LastActiveCoroutine = coroutine->m_PreviousActive;
    coroutine->m_ActiveIn = nullptr;
    coroutine->m_PreviousActive = coroutine->m_NextActive = nullptr;
    --m_ActiveCoroutineCount;
}

// [SECTION] Update and render callbacks

void MonoBehaviour::Start()
{
    // Called by the deferred call and again before each update and render callback, so the
    // script's Start comes before its first such callback, whichever arrives first.
    if (m_DidStart)
        return;
    // Set before the methods run, so a callback that reaches Start again from inside them does not
    // start the script twice.
    m_DidStart = true;
    MonoMethod* main = GetMethod(MonoScript::kCoroutineMain);
    if (main != nullptr)
        InvokeMethodOrCoroutineChecked(main, nullptr);
    // The main method runs first and may have cost the behaviour its instance, hence the new test.
    MonoMethod* start = GetMethod(MonoScript::kCoroutineStart);
    if (start != nullptr && m_Instance != nullptr)
        InvokeMethodOrCoroutineChecked(start, nullptr);
}

void MonoBehaviour::CallUpdateMethod(int slot)
{
    if (m_Instance == nullptr)
        return;
    Start();
    // Slots from kMessageSlotBase upward belong to messages and skip the entry point here. They go
    // through CallMethod like a slot that has no thunk.
    MonoScript::VoidThunk thunk = slot < MonoScript::kMessageSlotBase ? GetThunk(slot) : nullptr;
    if (thunk != nullptr)
    {
        // Start has just run script code that may have disabled the behaviour or released its
        // instance. CallMethod makes the same tests for the other route.
        if (m_Instance == nullptr || !IsActive())
            return;
        MonoException* exception = nullptr;
        // The entry point is called without the cost of a runtime invoke, and reports an exception
        // through its last argument.
        thunk(m_Instance, &exception);
        if (exception != nullptr)
            LogException(exception, this);
        return;
    }
    MonoMethod* method = GetMethod(slot);
    if (method != nullptr)
        CallMethod(method);
}

void MonoBehaviour::Update()
{
    CallUpdateMethod(MonoScript::kUpdate);
}

void MonoBehaviour::FixedUpdate()
{
    CallUpdateMethod(MonoScript::kFixedUpdate);
}

void MonoBehaviour::LateUpdate()
{
    CallUpdateMethod(MonoScript::kLateUpdate);
}

void MonoBehaviour::PreCull()
{
    CallUpdateMethod(MonoScript::kPreCullObject);
}

void MonoBehaviour::PreRender()
{
    CallUpdateMethod(MonoScript::kPreRender);
}

void MonoBehaviour::PostRender()
{
    CallUpdateMethod(MonoScript::kPostRender);
}

// The position among the game object's components, counted from 0, so the third component gives 2.
// Without a game object the result is -1.
int MonoBehaviour::GetImageFilterSortIndex() const
{
    Krelo::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return -1;
    for (int i = 0; i < gameObject->GetComponentCount(); i++)
    {
        if (gameObject->GetComponentAtIndex(i) == this)
            return i;
    }
    return -1;
}

void MonoBehaviour::RenderImageFilter(RenderTexture* source, RenderTexture* destination)
{
    if (m_Instance == nullptr)
        return;
    Start();
    MonoMethod* method = GetMethod(MonoScript::kRenderImageFilter);
    ImageFilterHooks const& hooks = GetImageFilterHooks();
    // Tested after Start, which may have released the instance. Without the hook the native
    // textures cannot be turned into engine objects, so the filter is not called at all.
    if (method == nullptr || m_Instance == nullptr || hooks.renderTextureObject == nullptr)
        return;
    void* arguments[] = {ObjectToMonoObjectImpl(hooks.renderTextureObject(source)),
                         ObjectToMonoObjectImpl(hooks.renderTextureObject(destination))};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, m_Instance, arguments, &exception);
    LogIfThrown(exception, this);
}

void MonoBehaviour::RenderRenderable(int queue, bool replacementShader)
{
    // A pass with a replacement shader leaves the script out altogether, without even starting it.
    if (replacementShader || m_Instance == nullptr)
        return;
    Start();
    MonoMethod* method = GetMethod(MonoScript::kRenderObject);
    if (method == nullptr || m_Instance == nullptr || !IsActive())
        return;
    MonoObject* exception = nullptr;
    // The runtime takes a value argument by its address, so the array holds a pointer to queue.
    void* arguments[] = {&queue};
    // The script may declare the method with or without the queue number; anything but exactly one
    // parameter is called without arguments.
    bool const takesQueue = mono_signature_get_param_count(mono_method_signature(method)) == 1;
    mono_runtime_invoke(method, m_Instance, takesQueue ? arguments : nullptr, &exception);
    LogIfThrown(exception, this);
}

// Without an instance nothing is known about the script, so the answer is true. Otherwise the
// script needs at least one of the listed callbacks; one with only Awake, OnEnable or OnDisable
// gives false.
bool MonoBehaviour::ShouldDisplayEnabled()
{
    if (m_Instance == nullptr)
        return true;
    static int const kSlots[] = {MonoScript::kUpdate,        MonoScript::kFixedUpdate,   MonoScript::kLateUpdate,
                                 MonoScript::kRenderObject,  MonoScript::kPreCullObject, MonoScript::kPreRender,
                                 MonoScript::kPostRender,    MonoScript::kRenderImageFilter, MonoScript::kCoroutineStart,
                                 MonoScript::kCoroutineMain, MonoScript::kGUI};
    for (int slot : kSlots)
    {
        if (GetMethod(slot) != nullptr)
            return true;
    }
    return false;
}

// [SECTION] Registration with the managers

void MonoBehaviour::AddToManager()
{
    // Each registration below depends on the script having the matching method, so a script
    // without an Update costs nothing per frame.
    if (m_Instance == nullptr)
        return;

    // The deferred Start
    if (GetMethod(MonoScript::kCoroutineStart) != nullptr || GetMethod(MonoScript::kCoroutineMain) != nullptr)
        CallDelayed(&DelayedStartCall, this, -10.0f, nullptr, 0.0f, nullptr, kDelayedAwakeMode);

    // The per-frame managers
    if (GetMethod(MonoScript::kUpdate) != nullptr && GetBehaviourManager() != nullptr)
        GetBehaviourManager()->AddBehaviour(this);
    if (GetMethod(MonoScript::kFixedUpdate) != nullptr && GetFixedBehaviourManager() != nullptr)
        GetFixedBehaviourManager()->AddBehaviour(this);
    if (GetMethod(MonoScript::kLateUpdate) != nullptr && GetLateBehaviourManager() != nullptr)
        GetLateBehaviourManager()->AddBehaviour(this);

    // Awake, then OnEnable unless Awake disabled the behaviour
    if (GetMethod(MonoScript::kOnEnable) != nullptr)
    {
        // OnEnable must not come before Awake, so Awake is not left to the deferred call here;
        // that call later finds m_DidAwake set.
        SetupAwake();
        // If Awake disabled the behaviour, it has already been removed again. Leaving now also
        // skips the image filter and GUI lists below, which would otherwise hold a disabled
        // behaviour.
        if (!IsAddedToManager())
            return;
        CallMethod(GetMethod(MonoScript::kOnEnable));
    }

    // An image filter of the camera on the game object
    ImageFilterHooks const& filters = GetImageFilterHooks();
    // OnEnable may have released the instance, so it is tested again. The hooks are optional, and
    // an unset one simply skips the registration.
    if (m_Instance != nullptr && GetMethod(MonoScript::kRenderImageFilter) != nullptr &&
        filters.addToCamera != nullptr && GetGameObjectPtr() != nullptr)
        filters.addToCamera(*GetGameObjectPtr(), *this);

    // The GUI manager's list
    if (GetMethod(MonoScript::kGUI) != nullptr && GetSubsystemHooks().guiAddScript != nullptr)
        GetSubsystemHooks().guiAddScript(*this);
}

void MonoBehaviour::RemoveFromManager()
{
    // Leave every manager
    if (GetBehaviourManager() != nullptr)
        GetBehaviourManager()->RemoveBehaviour(this);
    // Each manager is asked whatever methods the script has, even without an instance, so this
    // relies on RemoveBehaviour accepting a behaviour that is not listed.
    if (GetFixedBehaviourManager() != nullptr)
        GetFixedBehaviourManager()->RemoveBehaviour(this);
    if (GetLateBehaviourManager() != nullptr)
        GetLateBehaviourManager()->RemoveBehaviour(this);
    if (GetSubsystemHooks().guiRemoveScript != nullptr)
        GetSubsystemHooks().guiRemoveScript(*this);
    if (m_Instance == nullptr)
        return;

    // No longer an image filter
    ImageFilterHooks const& filters = GetImageFilterHooks();
    if (GetMethod(MonoScript::kRenderImageFilter) != nullptr && filters.removeFromCamera != nullptr &&
        GetGameObjectPtr() != nullptr)
        filters.removeFromCamera(*GetGameObjectPtr(), *this);

    // OnDisable once awake, and no deferred Start
    MonoMethod* disable = GetMethod(MonoScript::kOnDisable);
    // A behaviour that never woke gets no OnDisable. The method is invoked directly because the
    // behaviour may already count as inactive here, and CallMethod would then refuse.
    if (disable != nullptr && m_DidAwake)
    {
        MonoObject* exception = nullptr;
        mono_runtime_invoke(disable, m_Instance, nullptr, &exception);
        LogIfThrown(exception, this);
    }
    // Otherwise a behaviour disabled before its first frame would still be started. m_DidStart
    // stays unset, so a later AddToManager queues the call again.
    if ((GetMethod(MonoScript::kCoroutineStart) != nullptr || GetMethod(MonoScript::kCoroutineMain) != nullptr) &&
        GetDelayedCallManager() != nullptr)
        GetDelayedCallManager()->CancelCallDelayed(this, &DelayedStartCall, nullptr, nullptr);
}

// [SECTION] Messages

bool MonoBehaviour::CanHandleNotifications(void* receiver, int messageID, MessageData&)
{
    // The receiver was passed as an Object pointer, so it must go back through Object before the
    // step down to MonoBehaviour. A message's method sits at kMessageSlotBase plus the message's
    // number, so message 3 uses slot kMessageSlotBase + 3.
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(static_cast<Object*>(receiver));
    return behaviour->m_Instance != nullptr && behaviour->GetMethod(MonoScript::kMessageSlotBase + messageID) != nullptr;
}

void MonoBehaviour::HandleNotifications(void* receiver, int messageID, MessageData& data)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(static_cast<Object*>(receiver));
    MonoMethod* method = behaviour->GetMethod(MonoScript::kMessageSlotBase + messageID);
    if (behaviour->m_Instance == nullptr || method == nullptr)
        return;
    MonoMethodSignature* signature = mono_method_signature(method);
    MonoObject* exception = nullptr;
    bool const takesArgument = mono_signature_get_param_count(signature) != 0;
    // Through the method's entry point when it has one (made as its script loaded)
    MonoScript::VoidThunk const thunk = behaviour->GetThunk(MonoScript::kMessageSlotBase + messageID);
    // Together with takesArgument this picks one of four native signatures for the entry point.
    bool const returnsObject = mono_type_get_type(mono_signature_get_return_type(signature)) != MONO_TYPE_VOID;
    // Both routes end alike: exception holds what was thrown, or null, and the result is null
    // after an exception. The code below need not know which route was taken.
    auto const invoke = [&](void* argument) -> MonoObject* {
        if (thunk == nullptr)
        {
            void* arguments[] = {argument};
            return mono_runtime_invoke(method, behaviour->m_Instance, takesArgument ? arguments : nullptr, &exception);
        }
        // VoidThunk describes a method without argument or result. The other three shapes are cast
        // to their true signature before the call, since calling through a wrong one is undefined.
        typedef void (*Void1)(MonoObject*, void*, MonoException**);
        typedef MonoObject* (*Object0)(MonoObject*, MonoException**);
        typedef MonoObject* (*Object1)(MonoObject*, void*, MonoException**);
        MonoException* thrown = nullptr;
        MonoObject* result = nullptr;
        if (!takesArgument && !returnsObject)
            thunk(behaviour->m_Instance, &thrown);
        else if (!takesArgument)
            result = reinterpret_cast<Object0>(reinterpret_cast<void*>(thunk))(behaviour->m_Instance, &thrown);
        else if (!returnsObject)
            reinterpret_cast<Void1>(reinterpret_cast<void*>(thunk))(behaviour->m_Instance, argument, &thrown);
        else
            result = reinterpret_cast<Object1>(reinterpret_cast<void*>(thunk))(behaviour->m_Instance, argument, &thrown);
        exception = reinterpret_cast<MonoObject*>(thrown);
        return thrown == nullptr ? result : nullptr;
    };
    if (!takesArgument)
    {
        MonoObject* result = invoke(nullptr);
        LogIfThrown(exception, behaviour);
        // A message method declared to return IEnumerator runs as a coroutine; any other returned
        // object is dropped by HandleCoroutineReturnValue.
        if (exception == nullptr && result != nullptr)
            behaviour->HandleCoroutineReturnValue(method, result);
        return;
    }

    // The one argument by the message's parameter type
    void* iterator = nullptr;
    MonoType* parameter = mono_signature_get_params(signature, &iterator);
    int const code = mono_type_get_type(parameter);
    // The parameter type comes as text, hence the string comparisons below. A null here fails them
    // all, so unless the parameter is a primitive the data is then read as an engine object.
    char const* type = Krelo::GetMessageHandler().MessageIDToParameter(messageID);
    void* argument = nullptr;
    if ((code >= MONO_TYPE_BOOLEAN && code <= MONO_TYPE_R8) || (type != nullptr && std::strcmp(type, typeid(int).name()) == 0))
        argument = &data.data;
    else if (type != nullptr && std::strcmp(type, kMonoObjectPtrType) == 0)
    {
        MonoObject* managed = reinterpret_cast<MonoObject*>(data.data);
        MonoClass* parameterClass = mono_class_from_mono_type(parameter);
        // The message's sender does not know what the script declared, so the object's class is
        // checked before compiled code receives it. A null object passes and arrives as null.
        if (managed != nullptr && !mono_class_is_subclass_of(mono_object_get_class(managed), parameterClass, false))
        {
            ErrorStringObject(Format("%s couldn't be called because the expected parameter %s doesn't match %s.",
                                     mono_method_get_name(method), mono_class_get_name(mono_object_get_class(managed)),
                                     mono_class_get_name(parameterClass)),
                              behaviour);
            return;
        }
        argument = managed;
    }
    else if (type != nullptr && std::strcmp(type, typeid(Collision*).name()) == 0)
        // A physics record, not an engine object.
        argument = gCollisionConverter != nullptr ? gCollisionConverter(reinterpret_cast<void*>(data.data)) : nullptr;
    else
        argument = ObjectToMonoObjectImpl(reinterpret_cast<Object*>(data.data));
    MonoObject* result = invoke(argument);
    LogIfThrown(exception, behaviour);
    if (exception == nullptr && result != nullptr)
        behaviour->HandleCoroutineReturnValue(method, result);
}

// Replaces the converter for all behaviours; null takes it away again.
void SetCollisionToMonoConverter(CollisionToMonoConverter converter)
{
    gCollisionConverter = converter;
}

// The answer follows the script's methods, so it changes with the instance. That is why
// AwakeFromLoad marks the game object's mask dirty once the instance exists.
int MonoBehaviour::CalculateSupportedMessages()
{
    if (m_Instance == nullptr)
        return 0;
    int mask = 0;
    if (GetMethod(MonoScript::kMessageSlotBase + kOnCollisionEnter.messageID) != nullptr ||
        GetMethod(MonoScript::kMessageSlotBase + kOnCollisionExit.messageID) != nullptr)
        mask |= kSupportsCollisionEnterExit;
    if (GetMethod(MonoScript::kMessageSlotBase + kOnCollisionStay.messageID) != nullptr)
        mask |= kSupportsCollisionStay;
    if (GetMethod(MonoScript::kMessageSlotBase + kOnWillRenderObject.messageID) != nullptr)
        mask |= kSupportsWillRenderObject;
    return mask;
}

// [SECTION] Stored form

void MonoBehaviour::SetScriptAfterTransfer(PPtr<MonoScript> reference)
{
    MonoScript* script = reference;
    MonoManager* manager = GetMonoManagerPtr();
    // The script may have been read but not yet bound to its class. SetScript needs the class to
    // make the instance, so it is bound here first.
    if (script != nullptr && script->GetScriptType() == kScriptNotBuilt && manager != nullptr)
        script->Rebuild(manager->GetMonoClassWithAssemblyIdentifier(script->GetScriptClassName(), script->GetNameSpace(),
                                                                    script->GetAssemblyIdentifier()),
                        mono_domain_get(), manager);
    // An unchanged script keeps its instance. A null script releases the instance and leaves
    // m_Script null, which is why the reference is written back below for AwakeFromLoad to resolve
    // later.
    SetScript(script, nullptr);
    // A script asset that is not loaded keeps its reference
    if (script == nullptr)
        m_Script = reference;
}

template <class TransferFunction> PPtr<MonoScript> MonoBehaviour::TransferEngineData(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Reads into a local and returns it, leaving m_Script as it was. SetScript compares old with
    // new, and would do nothing if the member already held the new reference.
    PPtr<MonoScript> script = m_Script;
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
    return script;
}

template <class TransferFunction> void MonoBehaviour::TransferWithInstance(TransferFunction& transfer)
{
    MonoManager* manager = GetMonoManagerPtr();
    // Without an instance there are no managed fields to transfer.
    if (manager == nullptr || m_Instance == nullptr)
        return;
    TransferScriptInstance data;
    data.instance = m_Instance;
    data.klass = mono_object_get_class(m_Instance);
    data.common = &manager->GetCommonClasses();
    data.transferPrivate = CalculateTransferPrivateVariables(data.klass, *data.common);
    // Every kind refuses such a class alike, so its records end after the name
    if (!ScriptTypeTreeFits(data.klass, *data.common))
    {
        // Only reading reports the class; the other kinds of transfer skip it silently, so the
        // message is not repeated for each of them.
        if (TransferFunction::ReadsData())
            LogScriptTypeTreeTooLarge(data.klass);
        return;
    }
    TransferScriptData(data, transfer);
}

// The engine fields; readers and the remapper then bind the script, whose instance's fields follow.
template <class TransferFunction> void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    // The order is fixed: the engine fields name the script, the script gives the instance, and
    // the instance's class gives the layout of what follows. Reading the script's fields before
    // the binding would use the old class or none.
    PPtr<MonoScript> script = TransferEngineData(transfer);
    // The remapper does not read data but may have changed the reference, so it needs the same
    // binding. Writers leave the script and its instance untouched.
    if (TransferFunction::ReadsData() || std::is_same<TransferFunction, RemapPPtrTransfer>::value)
        SetScriptAfterTransfer(script);
    if (m_Instance != nullptr)
        TransferWithInstance(transfer);
}

IMPLEMENT_CLASS_HAS_INIT(MonoBehaviour)
IMPLEMENT_OBJECT_SERIALIZE(MonoBehaviour)
