#pragma once

// High-level operations on game objects: adding a component with its required components and the
// checks that refuse it, removing a component unless others depend on it, creating game objects and
// primitives, cloning an object with everything that belongs to it, tag searches and broadcasting a
// message to every active game object.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <map>
#include <string>
#include <vector>

typedef struct _MonoClass MonoClass;

// script: the script asset (class 115) of a behaviour script, else null. Refusals write their message
// into *error when error is given and return null.
Krelo::Component* AddComponent(Krelo::GameObject& gameObject, int classID, Object* script, std::string* error);
// By engine class name (a "KreloEngine." prefix is dropped) or script class name.
Krelo::Component* AddComponent(Krelo::GameObject& gameObject, char const* name, std::string* error);
// Takes the component out of its game object (not destroyed) unless others depend on it; the message
// of a refusal goes to *error when given.
bool RemoveComponent(Krelo::Component& component, std::string* error);

// A game object with the named components; the list ends with a null pointer.
Krelo::GameObject* CreateGameObject(std::string const& name, char const* componentName, ...);
void ResetObject(Object& object);

// What primitives need of the render library's classes; it installs them at start-up. Without them the
// mesh filter and renderer keep their defaults.
struct PrimitiveHooks
{
    void (*setSharedMesh)(Krelo::Component& meshFilter, PPtr<Object> mesh) = nullptr;
    void (*setMaterial)(Krelo::Component& renderer, PPtr<Object> material, int index) = nullptr;
};
void SetPrimitiveHooks(PrimitiveHooks const& hooks);
// 0 sphere, 1 capsule, 2 cylinder, 3 cube, 4 plane; null for other types.
Krelo::GameObject* CreatePrimitive(int type);

Object* CloneObject(Object& object);
Object* InstantiateObject(Object& object, Vector3f const& position, Quaternionf const& rotation);
// Clones and places without awakening; remap receives source to clone instance IDs.
Object* InstantiateObject(Object& object, Vector3f const& position, Quaternionf const& rotation,
                          std::map<long, long>& remap);
void CloneObjectImpl(std::vector<Object*>& objects, std::map<long, long>& remap);
void AwakeAndActivateClonedObjects(std::map<long, long> const& remap);

Krelo::GameObject* FindGameObjectWithTag(UInt32 tag);
void FindGameObjectsWithTag(UInt32 tag, std::vector<Krelo::GameObject*>& gameObjects);
void SendMessageToEveryone(MessageIdentifier message, MessageData data);

Object* GetComponentWithScript(Krelo::GameObject& gameObject, int classID, Object* script);
bool IsComponentSubclassOfMonoClass(Krelo::Component& component, MonoClass* klass);
std::string GetComponentOrScriptName(Krelo::Component& component);
