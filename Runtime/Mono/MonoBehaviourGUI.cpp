// MonoBehaviour's side of the immediate-mode GUI: the GUI pass of one event (OnGUI) and the
// input-event call that runs a GUI method between the GUI utility's begin and end with the event as the
// pass's current event. The GUI manager that lists the behaviours and queues the events is the GUI
// subsystem's; it reaches these calls through the behaviours it was given (SubsystemHooks).

#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/Input/InputEvent.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <vector>

namespace
{
// The identifier passed to the GUI pass when no behaviour owns it.
int const kNoOwnerIdentifier = -16789;
int const kEventUsed = 12;

// A value field of a managed event: the runtime's field and its offset in the object. The plain values
// are copied at the offset; the runtime's own calls cost a GC state change each, several per GUI pass.
struct ValueField
{
    MonoClassField* field = nullptr;
    size_t offset = 0;
};

// A field whose managed size is not the native value's is left out, as a missing one is.
ValueField FindValueField(MonoClass* klass, char const* name, size_t size)
{
    ValueField found;
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    int alignment = 0;
    if (field == nullptr || static_cast<size_t>(mono_type_size(mono_field_get_type(field), &alignment)) != size)
        return found;
    found.field = field;
    found.offset = mono_field_get_offset(field);
    return found;
}

template<class T>
void SetField(MonoObject* object, ValueField const& field, T value)
{
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");
    if (field.field != nullptr)
        std::memcpy(reinterpret_cast<char*>(object) + field.offset, &value, sizeof value);
}

template<class T>
T GetField(MonoObject* object, ValueField const& field)
{
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");
    T value{};
    if (field.field != nullptr)
        std::memcpy(&value, reinterpret_cast<char const*>(object) + field.offset, sizeof value);
    return value;
}

// The fields of a managed event class that the copies use, looked up by name.
struct ManagedEventFields
{
    ValueField type;
    ValueField mousePosition;
    ValueField delta;
    ValueField button;
    ValueField modifiers;
    ValueField pressure;
    ValueField clickCount;
    ValueField character;
    ValueField keyCode;
    // A reference: set and read through the runtime (a null one is read at its offset).
    MonoClassField* commandName;
    size_t commandNameOffset;
};

ManagedEventFields FindManagedEventFields(MonoClass* klass)
{
    ManagedEventFields fields{};
    if (klass == nullptr)
        return fields;
    fields.type = FindValueField(klass, "m_Type", sizeof(SInt32));
    fields.mousePosition = FindValueField(klass, "m_MousePosition", sizeof(Vector2f));
    fields.delta = FindValueField(klass, "m_Delta", sizeof(Vector2f));
    fields.button = FindValueField(klass, "m_Button", sizeof(SInt32));
    fields.modifiers = FindValueField(klass, "m_Modifiers", sizeof(SInt32));
    fields.pressure = FindValueField(klass, "m_Pressure", sizeof(float));
    fields.clickCount = FindValueField(klass, "m_ClickCount", sizeof(SInt32));
    fields.character = FindValueField(klass, "m_Character", sizeof(UInt16));
    fields.keyCode = FindValueField(klass, "m_KeyCode", sizeof(SInt32));
    fields.commandName = mono_class_get_field_from_name(klass, "m_CommandName");
    fields.commandNameOffset = fields.commandName != nullptr ? mono_field_get_offset(fields.commandName) : 0;
    return fields;
}

// The event fields of the last event class seen, looked up by name once for it. A field belongs to its
// class, so the entry holds while the class does; an assembly load (a new domain) may make the classes
// anew, so the entry is found again in a new domain. An object's runtime type table is its class's in its
// domain: the entry is recognised by it without asking the runtime (each call there changes GC state).
struct EventFieldCache
{
    MonoVTable* vtable = nullptr;
    ManagedEventFields fields{};
};
EventFieldCache gEventFields;

ManagedEventFields const& FieldsOf(MonoObject* object)
{
    MonoVTable* const vtable = object->vtable;
    if (vtable != gEventFields.vtable)
    {
        gEventFields.fields = FindManagedEventFields(mono_object_get_class(object));
        gEventFields.vtable = vtable;
    }
    return gEventFields.fields;
}
} // namespace

int GetManagedInputEventType(MonoObject* object)
{
    return GetField<SInt32>(object, FieldsOf(object).type);
}

void WriteManagedInputEvent(MonoObject* object, InputEvent const& event)
{
    ManagedEventFields const& fields = FieldsOf(object);
    SetField<SInt32>(object, fields.type, event.type);
    SetField<Vector2f>(object, fields.mousePosition, event.mousePosition);
    SetField<Vector2f>(object, fields.delta, event.delta);
    SetField<SInt32>(object, fields.button, event.button);
    SetField<SInt32>(object, fields.modifiers, event.modifiers);
    SetField<float>(object, fields.pressure, event.pressure);
    SetField<SInt32>(object, fields.clickCount, event.clickCount);
    SetField<UInt16>(object, fields.character, event.character);
    SetField<SInt32>(object, fields.keyCode, event.keycode);
    if (fields.commandName == nullptr)
        return;
    // Most events have no command: a field already null is left as it is.
    if (event.GetCommandName() == nullptr)
    {
        MonoObject* current = nullptr;
        std::memcpy(&current, reinterpret_cast<char const*>(object) + fields.commandNameOffset, sizeof current);
        if (current == nullptr)
            return;
    }
    mono_field_set_value(object, fields.commandName, event.GetCommandName() != nullptr ? MonoStringNew(event.GetCommandName()) : nullptr);
}

void WriteManagedMouseValues(MonoObject* object, InputEvent const& event)
{
    ManagedEventFields const& fields = FieldsOf(object);
    SetField<Vector2f>(object, fields.mousePosition, event.mousePosition);
    SetField<Vector2f>(object, fields.delta, event.delta);
}

void ReadManagedMouseValues(MonoObject* object, InputEvent& event)
{
    ManagedEventFields const& fields = FieldsOf(object);
    event.mousePosition = GetField<Vector2f>(object, fields.mousePosition);
    event.delta = GetField<Vector2f>(object, fields.delta);
}

void ReadManagedInputEvent(MonoObject* object, InputEvent& event)
{
    ManagedEventFields const& fields = FieldsOf(object);
    event.Init();
    event.type = GetField<SInt32>(object, fields.type);
    event.mousePosition = GetField<Vector2f>(object, fields.mousePosition);
    event.delta = GetField<Vector2f>(object, fields.delta);
    event.button = GetField<SInt32>(object, fields.button);
    event.modifiers = GetField<SInt32>(object, fields.modifiers);
    event.pressure = GetField<float>(object, fields.pressure);
    event.clickCount = GetField<SInt32>(object, fields.clickCount);
    event.character = GetField<UInt16>(object, fields.character);
    event.keycode = UInt16(GetField<SInt32>(object, fields.keyCode));
    MonoString* command = nullptr;
    if (fields.commandName != nullptr)
        mono_field_get_value(object, fields.commandName, &command);
    event.SetCommandName(command != nullptr ? MonoStringToCpp(command).c_str() : nullptr);
}

MonoObject* NewManagedInputEvent(MonoClass* eventClass, InputEvent const& event)
{
    MonoObject* object = mono_object_new(mono_domain_get(), eventClass);
    if (object != nullptr)
        WriteManagedInputEvent(object, event);
    return object;
}

namespace
{
// The pass events: pinned handles by nesting depth, for the domain and class they were made in, with
// their objects (pinned: they stay where they were made).
struct PassEvents
{
    MonoDomain* domain = nullptr;
    MonoClass* klass = nullptr;
    std::vector<UInt32> handles;
    std::vector<MonoObject*> objects;
    size_t depth = 0;
};

PassEvents& GetPassEvents()
{
    static PassEvents* events = new PassEvents();
    return *events;
}
} // namespace

MonoObject* AcquireManagedPassEvent(MonoClass* eventClass, InputEvent const& event)
{
    PassEvents& events = GetPassEvents();
    MonoDomain* domain = mono_domain_get();
    if (events.domain != domain || events.klass != eventClass)
    {
        // A new domain or class: the objects of the old one are let go (no pass of it is running then).
        if (events.domain == domain)
            for (UInt32 handle : events.handles)
                mono_gchandle_free(handle);
        events.handles.clear();
        events.objects.clear();
        events.depth = 0;
        events.domain = domain;
        events.klass = eventClass;
    }
    if (events.depth == events.handles.size())
    {
        MonoObject* made = mono_object_new(domain, eventClass);
        if (made == nullptr)
            return nullptr;
        events.handles.push_back(mono_gchandle_new(made, 1));
        events.objects.push_back(made);
    }
    MonoObject* object = events.objects[events.depth++];
    WriteManagedInputEvent(object, event);
    return object;
}

void ReleaseManagedPassEvent()
{
    PassEvents& events = GetPassEvents();
    if (events.depth > 0)
        --events.depth;
}

namespace
{
// Gives the pass event back when the pass ends, whichever way.
struct PassEventScope
{
    MonoObject* object;
    PassEventScope(MonoClass* eventClass, InputEvent const& event) : object(AcquireManagedPassEvent(eventClass, event)) {}
    ~PassEventScope()
    {
        if (object != nullptr)
            ReleaseManagedPassEvent();
    }
    PassEventScope(PassEventScope const&) = delete;
    PassEventScope& operator=(PassEventScope const&) = delete;
};

MonoObject* InvokeStatic(MonoMethod* method, void** arguments, MonoObject** exception)
{
    *exception = nullptr;
    return method != nullptr ? mono_runtime_invoke(method, nullptr, arguments, exception) : nullptr;
}

// The pass's begin and end as direct entry points: the reflective invoke looks the method's wrapper up
// on every call, and a pass makes three calls. Made once for the methods of the engine assembly, and
// again when they or the domain change; null where a method's signature is not the one called.
typedef void (*BeginPassThunk)(MonoObject* event, int skinMode, int instanceID, int useLayout, MonoException** exception);
typedef void (*EndPassThunk)(int layoutType, int windows, MonoException** exception);

struct PassThunks
{
    MonoDomain* domain = nullptr;
    MonoMethod* begin = nullptr;
    MonoMethod* end = nullptr;
    BeginPassThunk beginThunk = nullptr;
    EndPassThunk endThunk = nullptr;
};

bool IsTypeOf(MonoType* type, int kind)
{
    return type != nullptr && mono_type_get_type(type) == kind;
}

// True when the method is static, returns nothing and takes the parameter kinds given, in order.
bool HasStaticSignature(MonoMethod* method, std::initializer_list<int> kinds)
{
    MonoMethodSignature* signature = mono_method_signature(method);
    if (signature == nullptr || mono_signature_is_instance(signature) ||
        !IsTypeOf(mono_signature_get_return_type(signature), MONO_TYPE_VOID) || mono_signature_get_param_count(signature) != kinds.size())
        return false;
    void* iterator = nullptr;
    for (int kind : kinds)
        if (!IsTypeOf(mono_signature_get_params(signature, &iterator), kind))
            return false;
    return true;
}

PassThunks const& GetPassThunks(CommonMonoClasses const& common)
{
    static PassThunks thunks;
    MonoDomain* domain = mono_domain_get();
    if (thunks.domain != domain || thunks.begin != common.beginGUI || thunks.end != common.endGUI)
    {
        thunks = PassThunks();
        thunks.domain = domain;
        thunks.begin = common.beginGUI;
        thunks.end = common.endGUI;
        if (common.beginGUI != nullptr && HasStaticSignature(common.beginGUI, {MONO_TYPE_CLASS, MONO_TYPE_I4, MONO_TYPE_I4, MONO_TYPE_I4}))
            thunks.beginThunk = reinterpret_cast<BeginPassThunk>(mono_method_get_unmanaged_thunk(common.beginGUI));
        if (common.endGUI != nullptr && HasStaticSignature(common.endGUI, {MONO_TYPE_I4, MONO_TYPE_I4}))
            thunks.endThunk = reinterpret_cast<EndPassThunk>(mono_method_get_unmanaged_thunk(common.endGUI));
    }
    return thunks;
}

void BeginPass(CommonMonoClasses const& common, MonoObject* event, int skinMode, int identifier, int layoutFlag, MonoObject** exception)
{
    *exception = nullptr;
    if (BeginPassThunk thunk = GetPassThunks(common).beginThunk)
    {
        MonoException* thrown = nullptr;
        thunk(event, skinMode, identifier, layoutFlag, &thrown);
        *exception = reinterpret_cast<MonoObject*>(thrown);
        return;
    }
    void* arguments[] = {event, &skinMode, &identifier, &layoutFlag};
    InvokeStatic(common.beginGUI, arguments, exception);
}

void EndPass(CommonMonoClasses const& common, int endFlagA, int endFlagB, MonoObject** exception)
{
    *exception = nullptr;
    if (EndPassThunk thunk = GetPassThunks(common).endThunk)
    {
        MonoException* thrown = nullptr;
        thunk(endFlagA, endFlagB, &thrown);
        *exception = reinterpret_cast<MonoObject*>(thrown);
        return;
    }
    void* arguments[] = {&endFlagA, &endFlagB};
    InvokeStatic(common.endGUI, arguments, exception);
}
} // namespace

bool MonoBehaviour::DoGUI(InputEvent const& event, int layoutFlag, int endFlagA, int endFlagB, int skinMode)
{
    MonoMethod* method = GetMethod(MonoScript::kGUI);
    if (m_Instance == nullptr || method == nullptr)
        return false;
    Start();
    return DoCallInputEventMethod(method, m_Instance, nullptr, event, skinMode, layoutFlag, endFlagA, endFlagB, this, nullptr, 0);
}

bool MonoBehaviour::DoCallInputEventMethod(MonoMethod* method, MonoObject* instance, void** arguments, InputEvent const& event,
                                           int skinMode, int layoutFlag, int endFlagA, int endFlagB, MonoBehaviour* behaviour,
                                           void* resultBuffer, size_t resultSize)
{
    // The method and its arguments, the owner; a behaviour's own OnGUI is called through its entry point
    if (method == nullptr)
        return false;
    MonoScript::VoidThunk const thunk =
        behaviour != nullptr && arguments == nullptr && resultBuffer == nullptr && instance == behaviour->GetInstance() &&
                method == behaviour->GetMethod(MonoScript::kGUI)
            ? behaviour->GetThunk(MonoScript::kGUI)
            : nullptr;
    if (thunk == nullptr && arguments == nullptr && mono_signature_get_param_count(mono_method_signature(method)) != 0)
    {
        ErrorString("Trying to call input method with no parameters but method requires parameters");
        return false;
    }
    if (behaviour != nullptr && behaviour->GetInstance() == nullptr)
        return false;
    int identifier = behaviour != nullptr ? behaviour->GetInstanceID() : kNoOwnerIdentifier;
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || manager->GetCommonClasses().event == nullptr)
        return false;
    CommonMonoClasses const& common = manager->GetCommonClasses();

    // The managed event, then the pass's begin
    PassEventScope const passEvent(common.event, event);
    MonoObject* managedEvent = passEvent.object;
    if (managedEvent == nullptr)
        return false;
    MonoObject* exception = nullptr;
    BeginPass(common, managedEvent, skinMode, identifier, layoutFlag, &exception);
    if (exception != nullptr)
    {
        LogException(reinterpret_cast<MonoException*>(exception), behaviour);
        return false;
    }

    // The method; an exception may end the pass on purpose, else it is logged
    MonoObject* result = nullptr;
    if (thunk != nullptr)
    {
        MonoException* thrown = nullptr;
        thunk(instance, &thrown);
        exception = reinterpret_cast<MonoObject*>(thrown);
    }
    else
        result = mono_runtime_invoke(method, instance, arguments, &exception);
    if (exception != nullptr)
    {
        MonoClass* utility = manager->GetMonoClass("GUIUtility", kEngineNameSpace);
        MonoMethod* fromException = utility != nullptr ? mono_class_get_method_from_name(utility, "EndGUIFromException", 1) : nullptr;
        MonoObject* endException = nullptr;
        void* endArguments[] = {exception};
        MonoObject* handled = InvokeStatic(fromException, endArguments, &endException);
        bool const ended = endException == nullptr && MonoObjectToBool(handled);
        if (!ended)
            LogException(reinterpret_cast<MonoException*>(exception), behaviour);
        return false;
    }

    // The pass's end; a returned value, else whether the event was used
    MonoObject* endException = nullptr;
    EndPass(common, endFlagA, endFlagB, &endException);
    if (endException != nullptr)
        LogException(reinterpret_cast<MonoException*>(endException), behaviour);
    if (resultBuffer != nullptr && result != nullptr)
    {
        MonoClass* resultClass = mono_object_get_class(result);
        if (mono_class_is_valuetype(resultClass))
        {
            size_t const size = std::min(resultSize, static_cast<size_t>(mono_class_value_size(resultClass, nullptr)));
            std::memcpy(resultBuffer, mono_object_unbox(result), size);
        }
        return true;
    }
    return GetManagedInputEventType(managedEvent) == kEventUsed;
}

bool MonoBehaviour::CallStaticLayoutedInputEventMethod(MonoMethod* method, InputEvent const& event, int skinMode, void** arguments)
{
    InputEvent layout = event;
    layout.type = InputEvent::kLayout;
    DoCallInputEventMethod(method, nullptr, arguments, layout, skinMode, 1, 0, 0, nullptr, nullptr, 0);
    return DoCallInputEventMethod(method, nullptr, arguments, event, skinMode, 1, 0, 0, nullptr, nullptr, 0);
}
