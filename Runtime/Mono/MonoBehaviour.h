#pragma once

// The component that binds one managed object of a script class to a game object (or, for scriptable
// objects, stands alone): how that object is made and released, which script methods the engine calls
// and when, its registration with the behaviour managers, and engine messages reaching script methods.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/ImageFilter.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"

#include <string>
#include <vector>

struct Coroutine;

class InputEvent;

// A managed KreloEngine.Event (made without its constructor) holding the native event's values, and the
// type a managed event has now (12 once used).
MonoObject* NewManagedInputEvent(MonoClass* eventClass, InputEvent const& event);
int GetManagedInputEventType(MonoObject* managedEvent);
// The managed event of a GUI pass: one object per nesting depth of passes, made once (per domain and
// event class) and filled anew from the native event, so a pass allocates none. Each acquire is paired
// with a release when the pass ends; null when no object can be made (then nothing is to be released).
MonoObject* AcquireManagedPassEvent(MonoClass* eventClass, InputEvent const& event);
void ReleaseManagedPassEvent();
// Copies between a managed KreloEngine.Event and a native event, field by field; the mouse values alone.
void WriteManagedInputEvent(MonoObject* managedEvent, InputEvent const& event);
void ReadManagedInputEvent(MonoObject* managedEvent, InputEvent& event);
void WriteManagedMouseValues(MonoObject* managedEvent, InputEvent const& event);
// The mouse position and delta alone, the values the GUI clip stack reads and rewrites.
void ReadManagedMouseValues(MonoObject* managedEvent, InputEvent& event);

class MonoBehaviour : public Behaviour, public ImageFilter
{
public:
    REGISTER_DERIVED_CLASS(MonoBehaviour, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    explicit MonoBehaviour(ObjectCreationMode mode);
    virtual ~MonoBehaviour() override;

    static void InitializeClass();
    static void CleanupClass() {}

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void Reset() override;
    virtual std::string const& GetName() const override;
    virtual void SetName(std::string const& name) override;
    virtual int CalculateSupportedMessages() override;
    virtual void Activate() override;
    virtual void Deactivate(Krelo::DeactivateOperation operation) override;
    virtual void Update() override;
    virtual void FixedUpdate() override;
    virtual void LateUpdate() override;
    virtual bool ShouldDisplayEnabled() override;
    virtual void AddToManager() override;
    virtual void RemoveFromManager() override;
    // The stored fields depend on the script: every record carries its own type tree.
    virtual bool GetNeedsPerObjectTypeTree() const override { return true; }

    // The stored record: the behaviour fields, m_Script and m_Name, then the script instance's fields.
    template <class TransferFunction> PPtr<MonoScript> TransferEngineData(TransferFunction& transfer);
    template <class TransferFunction> void TransferWithInstance(TransferFunction& transfer);

    // Render callbacks (the camera and the renderers call them).
    void RenderRenderable(int queue, bool replacementShader);
    void PreCull();
    void PreRender();
    void PostRender();
    // The GUI pass of one event: OnGUI between the GUI utility's begin and end, once started; whether the
    // event was used. The GUI manager calls it for the behaviours it lists.
    bool DoGUI(InputEvent const& event, int layoutFlag, int endFlagA, int endFlagB, int skinMode);
    // An input-event method with the event as the pass's current event: method on instance (null for a
    // static one) with the arguments (null: none), the behaviour as owner (null: none). A returned value
    // is copied into resultBuffer (its unboxed size, at most resultSize); else whether the event was used.
    static bool DoCallInputEventMethod(MonoMethod* method, MonoObject* instance, void** arguments, InputEvent const& event,
                                       int skinMode, int layoutFlag, int endFlagA, int endFlagB, MonoBehaviour* behaviour,
                                       void* resultBuffer, size_t resultSize);
    // A static GUI method called twice: with the event's type set to layout (8), then with its own type.
    static bool CallStaticLayoutedInputEventMethod(MonoMethod* method, InputEvent const& event, int skinMode, void** arguments);
    // The behaviour's index among its game object's components (image filters sort by it); -1 without one.
    int GetImageFilterSortIndex() const override;
    // OnRenderImage with the two textures' managed objects (a behaviour with that method is a filter
    // of the camera on its game object while it is enabled).
    void RenderImageFilter(RenderTexture* source, RenderTexture* destination) override;

    // (Re)creates the managed object; instance may be an existing managed object to adopt.
    void RebuildMonoInstance(MonoObject* instance);
    void ReleaseMonoInstance();
    void SetInstanceNULLAndCreateBackup();
    void SetScript(MonoScript* script, MonoObject* instance);
    MonoScript* GetScript() const { return m_Script; }
    SInt32 GetScriptInstanceID() const { return m_Script.GetInstanceID(); }

    MonoObject* GetInstance() const { return m_Instance; }
    MonoClass* GetClass() const { return m_Class; }
    bool IsAwake() const { return m_DidAwake; }
    bool IsStarted() const { return m_DidStart; }
    bool GetUseGUILayout() const { return m_UseGUILayout; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use; }

    // Invokes a parameterless method while active; exceptions are logged and give null.
    MonoObject* CallMethod(MonoMethod* method);
    bool CallMethodIfAvailable(char const* name);
    MonoMethod* FindMethod(char const* name) const;
    // The checked call of Start, Main, messages and coroutines started by name: the argument passed
    // directly, converted, or by name in managed code; a returned enumerator starts a coroutine, whose
    // record is the result while it is pending.
    Coroutine* InvokeMethodOrCoroutineChecked(MonoMethod* method, MonoObject* argument);

    // Coroutines.
    Coroutine* HandleCoroutineReturnValue(MonoMethod* method, MonoObject* result);
    Coroutine* StartCoroutine(char const* name, MonoObject* argument);
    MonoObject* StartCoroutineManaged(char const* name, MonoObject* argument);
    MonoObject* StartCoroutineManaged2(MonoObject* enumerator);
    void StopCoroutine(char const* name);
    void StopAllCoroutines();
    void RemoveCoroutine(Coroutine* coroutine);
    size_t GetCoroutineCount() const { return m_ActiveCoroutineCount; }
    MonoMethod* GetMethod(int slot) const
    {
        return m_Methods != nullptr && static_cast<size_t>(slot) < m_Methods->size() ? (*m_Methods)[slot] : nullptr;
    }
    // The slot method's entry point (MonoScript::GetThunks); null when it is called by reflection.
    MonoScript::VoidThunk GetThunk(int slot) const
    {
        return m_Thunks != nullptr && static_cast<size_t>(slot) < m_Thunks->size() ? (*m_Thunks)[slot] : nullptr;
    }

    void SetupAwake();
    // Main, then Start, once.
    void Start();

    static void DelayedAwakeCall(Object* object, void* userData);
    static void DelayedStartCall(Object* object, void* userData);

private:
    static void HandleNotifications(void* receiver, int messageID, MessageData& data);
    static bool CanHandleNotifications(void* receiver, int messageID, MessageData& data);
    // A script reference read or remapped: bound when it is not yet, then made this behaviour's script.
    void SetScriptAfterTransfer(PPtr<MonoScript> script);
    // Start, then the slot's method when filled.
    void CallUpdateMethod(int slot);
    // A record for the enumerator appended to the list and run once; pending or null as
    // HandleCoroutineReturnValue answers. Missing accessors are refused with the message.
    Coroutine* CreateCoroutine(MonoObject* enumerator, MonoMethod* method);
    MonoObject* CreateManagedCoroutine(Coroutine* coroutine);

    PPtr<MonoScript> m_Script;
    MonoObject* m_Instance;
    std::string m_Name;
    MonoClass* m_Class;
    MonoScript::MethodTable const* m_Methods;
    std::vector<MonoScript::VoidThunk> const* m_Thunks;
    MonoScript::MethodCache const* m_MethodCache;
    bool m_DidAwake;
    bool m_DidStart;
    bool m_UseGUILayout;
    // The coroutines started here, in start order, linked through their records.
    Coroutine* m_FirstActiveCoroutine = nullptr;
    Coroutine* m_LastActiveCoroutine = nullptr;
    size_t m_ActiveCoroutineCount = 0;
};

// Invokes a parameterless method by name up the class chain (no activity test); exceptions are logged.
void CallMethodNoAwakeNecessary(MonoBehaviour& behaviour, char const* name);

// Builds the managed collision a script's collision message takes from the physics record (a Collision*);
// the script bindings install it. Without one such methods receive null.
typedef MonoObject* (*CollisionToMonoConverter)(void* collision);
void SetCollisionToMonoConverter(CollisionToMonoConverter converter);
