#pragma once

// The native event record behind a managed AnimationEvent (its two fields: the record's address and
// the source flag, 1 for an event a script made and owns), and the delivery of clip events to the
// scripts of the animated game object as messages.

#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace Krelo
{
class Component;
}

// The record the managed event refers to; null for a null event or one out of scope.
AnimationEvent* GetScriptAnimationEvent(MonoObject* managed);
void SetScriptAnimationEvent(MonoObject* managed, AnimationEvent* record);
// True when a script made the event (it may change it).
bool IsScriptOwnedAnimationEvent(MonoObject* managed);
void SetScriptOwnedAnimationEvent(MonoObject* managed, bool owned);

// Sends the event's message to the animation's game object with a managed event over a copy of the
// record (the state set to the firing state); afterwards the managed event refers to nothing.
void SendAnimationEventToScripts(AnimationEvent const& event, AnimationState* state, Krelo::Component& animation);
