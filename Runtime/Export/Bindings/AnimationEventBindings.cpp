// The bindings of animation events: a script-made event owns its native record (made by the
// constructor, freed by Destroy from the finalizer); an event handed to a message handler refers to
// a record it does not own, may not change it, and is out of scope once the handler returns.

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Mono/WrapperOwnedNatives.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRefCounted.h"
#include "Runtime/Mono/ScriptAnimationEvent.h"

namespace
{
// The pointer kept in the managed object is the one link to the native record, so a cleared
// pointer is how an expired event shows itself. The null case raises, so callers need to be inside
// InvokeBinding, as Read and Write arrange.
AnimationEvent& GetRecord(MonoObject* self)
{
    AnimationEvent* record = GetScriptAnimationEvent(self);
    if (record == nullptr)
        RaiseNullException("Animation Event is out of scope");
    return *record;
}

// A setter's record: only an event made by a script may be changed.
AnimationEvent& GetWritableRecord(MonoObject* self)
{
    // Ownership is tested before the record is looked up, so an event that came from a callback
    // gets this message even when its pointer has already been cleared. A null self skips the test
    // and goes on to GetRecord.
    if (self != nullptr && !IsScriptOwnedAnimationEvent(self))
        RaiseMonoException("AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data");
    return GetRecord(self);
}

// The record is fetched inside the lambda, not before it, so that an exception raised by GetRecord
// starts within the binding boundary.
template <class Result, class Body> Result Read(MonoObject* self, Body&& body)
{
    return InvokeBinding<Result>([&] { return body(GetRecord(self)); });
}

template <class Body> void Write(MonoObject* self, Body&& body)
{
    // InvokeBinding is given int as its result type and the 0 is discarded; setters have nothing
    // to return.
    InvokeBinding<int>([&] {
        body(GetWritableRecord(self));
        return 0;
    });
}
} // namespace

KRELO_BINDING void AnimationEvent_CUSTOM_AnimationEvent(MonoObject* self)
{
    InvokeBinding<int>([&] {
        if (self == nullptr)
            RaiseNullException(self);
        // A record left from an earlier constructor run on the same object is deleted before its
        // pointer is overwritten, since the pointer would otherwise be lost with the record still
        // allocated.
        WrapperOwnedNatives::Delete(GetScriptAnimationEvent(self));
        SetScriptAnimationEvent(self, WrapperOwnedNatives::Adopt(new AnimationEvent()));
        // This flag is what GetWritableRecord tests; without it every setter would refuse the
        // event the script has just made.
        SetScriptOwnedAnimationEvent(self, true);
        return 0;
    });
}

// The pointer is read, then cleared, then its record deleted. In this order the managed object
// never refers to freed memory, and a later property access finds null and raises the out-of-scope
// exception.
KRELO_BINDING void AnimationEvent_CUSTOM_Destroy(MonoObject* self)
{
    AnimationEvent* record = GetScriptAnimationEvent(self);
    SetScriptAnimationEvent(self, nullptr);
    WrapperOwnedNatives::Delete(record);
}

KRELO_BINDING float AnimationEvent_Get_Custom_PropTime(MonoObject* self)
{
    return Read<float>(self, [](AnimationEvent& record) { return record.time; });
}

KRELO_BINDING void AnimationEvent_Set_Custom_PropTime(MonoObject* self, float time)
{
    Write(self, [&](AnimationEvent& record) { record.time = time; });
}

KRELO_BINDING MonoString* AnimationEvent_Get_Custom_PropFunctionName(MonoObject* self)
{
    return Read<MonoString*>(self, [](AnimationEvent& record) { return MonoStringNew(record.functionName); });
}

KRELO_BINDING void AnimationEvent_Set_Custom_PropFunctionName(MonoObject* self, MonoString* name)
{
    // The text is converted inside the body, after the ownership test, so a refused event costs no
    // conversion and keeps its old name.
    Write(self, [&](AnimationEvent& record) { record.functionName = MonoStringToCpp(name); });
}

KRELO_BINDING MonoString* AnimationEvent_Get_Custom_PropData(MonoObject* self)
{
    return Read<MonoString*>(self, [](AnimationEvent& record) { return MonoStringNew(record.data); });
}

KRELO_BINDING void AnimationEvent_Set_Custom_PropData(MonoObject* self, MonoString* data)
{
    Write(self, [&](AnimationEvent& record) { record.data = MonoStringToCpp(data); });
}

KRELO_BINDING int AnimationEvent_Get_Custom_PropMessageOptions(MonoObject* self)
{
    return Read<int>(self, [](AnimationEvent& record) { return record.messageOptions; });
}

KRELO_BINDING void AnimationEvent_Set_Custom_PropMessageOptions(MonoObject* self, int options)
{
    Write(self, [&](AnimationEvent& record) { record.messageOptions = options; });
}

KRELO_BINDING MonoObject* AnimationEvent_Get_Custom_PropAnimationState(MonoObject* self)
{
    return Read<MonoObject*>(self, [](AnimationEvent& record) {
        // The sender is a reference-counted native object, not an engine Object with an instance
        // ID, so it takes its own wrapping call, which is told the managed class to use.
        return RefCountedToMonoObjectImpl(record.stateSender, GetMonoManager()->GetCommonClasses().animationState);
    });
}
