#pragma once

// What the script API does with game objects and the object registry as a whole: named messages to
// the scripts of a game object, its parents or its hierarchy; object searches by managed type;
// component lookup by class name or managed type; creation and destruction from scripts.

#include "Runtime/Mono/MonoIncludes.h"

class Object;
class MonoBehaviour;
namespace Krelo
{
class Component;
class GameObject;
} // namespace Krelo

// Messages: true when at least one script received it. Inactive game objects receive nothing.
bool SendMonoMessage(Krelo::GameObject& gameObject, char const* name, MonoObject* argument);
bool SendMonoMessageUpwards(Krelo::GameObject& gameObject, char const* name, MonoObject* argument);
bool BroadcastMonoMessage(Krelo::GameObject& gameObject, char const* name, MonoObject* argument);

// Object searches. Mode 0: every loaded object except those hidden with flag 4; 1: active scene objects
// only; 2: every loaded object. Null (with the message) for a type not derived from Object.
MonoArray* FindObjectsOfType(MonoReflectionType* type, int mode);
bool IsActiveSceneObject(Object& object);

// Component lookups: the wrapper (or script instance) of the first match, or null.
MonoObject* MonoGetComponentImplementation(Krelo::GameObject& gameObject, char const* className);
MonoObject* MonoGetComponentImplementation(Krelo::GameObject& gameObject, MonoReflectionType* type);
// A new Component[] in component order; null for a type that is not a class.
MonoArray* MonoGetComponentsImplementation(Krelo::GameObject& gameObject, MonoReflectionType* type);

// Whether two managed engine references stand for the same live object (a dead one counts as null).
bool CompareBaseObjects(MonoObject* left, MonoObject* right);

// Creation and destruction.
Krelo::GameObject* MonoCreateGameObject(char const* name);
MonoObject* MonoAddComponent(Krelo::GameObject& gameObject, char const* className);
void DestroyObjectMono(Object* object, float delay);
void DestroyObjectMonoImmediate(Object* object, bool allowAssets);
void DelayedDestroyComponentCallback(Object* component, void* userData);
