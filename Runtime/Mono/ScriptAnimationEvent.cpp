/*
 * Delivers an animation event to scripts by lending them a managed object that points at a native
 * record on the stack. The accessors find the object's two fields by position, so reads and writes
 * go through the same lookup. The pointer is set before the message and cleared after it, since
 * the record lives no longer than the delivery.
 */
#include "Runtime/Mono/ScriptAnimationEvent.h"

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoManager.h"

namespace
{
// The instance field of the managed event class at position index (0: the record, 1: the source).
MonoClassField* EventField(MonoObject* managed, int index)
{
    if (managed == nullptr)
        return nullptr;
    void* iterator = nullptr;
    int seen = 0;
    while (MonoClassField* field = mono_class_get_fields(mono_object_get_class(managed), &iterator))
    {
        if ((mono_field_get_flags(field) & 0x10) != 0) // static
            continue;
        // Static fields don't advance seen: for a static field followed by two instance fields,
        // index 1 gives the last one.
        if (seen++ == index)
            return field;
    }
    return nullptr;
}

template <class T> T ReadField(MonoObject* managed, int index)
{
    // A null object or missing field leaves this zero value, so such an event reads as having no
    // record and not script-owned. T must be as wide as the managed field, because the runtime
    // copies the field's full size.
    T value = T();
    if (MonoClassField* field = EventField(managed, index))
        mono_field_get_value(managed, field, &value);
    return value;
}

template <class T> void WriteField(MonoObject* managed, int index, T value)
{
    if (MonoClassField* field = EventField(managed, index))
        mono_field_set_value(managed, field, &value);
}
} // namespace

AnimationEvent* GetScriptAnimationEvent(MonoObject* managed)
{
    return ReadField<AnimationEvent*>(managed, 0);
}

void SetScriptAnimationEvent(MonoObject* managed, AnimationEvent* record)
{
    WriteField(managed, 0, record);
}

bool IsScriptOwnedAnimationEvent(MonoObject* managed)
{
    return ReadField<SInt32>(managed, 1) == 1;
}

void SetScriptOwnedAnimationEvent(MonoObject* managed, bool owned)
{
    WriteField<SInt32>(managed, 1, owned ? 1 : 0);
}

void SendAnimationEventToScripts(AnimationEvent const& event, AnimationState* state, Krelo::Component& animation)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* eventClass = manager != nullptr ? manager->GetCommonClasses().animationEvent : nullptr;
    Krelo::GameObject* gameObject = animation.GetGameObjectPtr();
    if (eventClass == nullptr || gameObject == nullptr || event.functionName.empty())
        return;

    // 1. A managed event over the record, not owned by scripts (no constructor runs)
    AnimationEvent record = event;
    record.stateSender = state;
    MonoObject* managed = mono_object_new(mono_domain_get(), eventClass);
    if (managed == nullptr)
        return;
    // The pinned handle keeps the event alive and unmoved while native code holds its raw pointer.
    uint32_t const pin = mono_gchandle_new(managed, true);
    SetScriptAnimationEvent(managed, &record);
    SetScriptOwnedAnimationEvent(managed, false);

    // 2. The message to the scripts of the game object
    SendMonoMessage(*gameObject, record.functionName.c_str(), managed);

    // 3. Out of scope from now on
    SetScriptAnimationEvent(managed, nullptr);
    // Released only after the pointer is cleared; a script may have kept the event beyond the
    // message.
    mono_gchandle_free(pin);
}
