/*
 * Carries the scripts' requests to game objects and components: messages sent by method name,
 * searches by managed type or class name, creation and destruction. The sends gather instance IDs
 * first and resolve each one again just before use, because the script methods they run may add,
 * remove or destroy objects. Component queries split on the kind of class asked for: an engine
 * class is matched by its class ID, a script class by the class of the behaviour's managed object.
 * A component is destroyed only after it has been taken off its game object, at once or through a
 * delayed call.
 */
#include "Runtime/Mono/MonoExportUtility.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <vector>

namespace
{
int const kDestroyMode = DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate;

// The receiver lists of the sends under way (a receiver may send again), kept with their storage. Scripts
// run on the main thread; the lists are made with the program, with room for a few nested sends to a
// few scripts each, so that the first sends in play do not allocate.
struct ReceiverLists
{
    // Starting sizes, not limits: a fifth nested send appends a list, and a seventeenth receiver
    // makes its list grow.
    static constexpr size_t kDepthsReserved = 4, kReceiversReserved = 16;
    ReceiverLists() : lists(kDepthsReserved)
    {
        for (std::vector<SInt32>& list : lists)
            list.reserve(kReceiversReserved);
    }
    // A deque, because emplace_back leaves references to its elements valid: an outer send is
    // still iterating its own list when a deeper one appends another. In a vector the lists could
    // move and the outer reference would dangle.
    std::deque<std::vector<SInt32>> lists;
    // The index of the list the next send takes, which equals the number of sends under way.
    size_t depth = 0;
};
ReceiverLists gSends;

// The scripts of one game object, in component order (disabled behaviours included).
bool SendToScripts(Krelo::GameObject& gameObject, char const* name, MonoObject* argument)
{
    // Tested once: a receiver that deactivates the game object does not end the loop below.
    if (!gameObject.IsActive())
        return false;
    // Collected first: a receiver may add or remove components
    ReceiverLists& sends = gSends;
    // Depth never exceeds the number of lists, so equality is the one case that needs a new list.
    // With 4 lists and 4 sends under way, a fifth list is appended and index 4 exists.
    if (sends.lists.size() == sends.depth)
        sends.lists.emplace_back();
    std::vector<SInt32>& receivers = sends.lists[sends.depth];
    receivers.clear();
    // Raises the depth only after this send's list has been picked by it, and lowers it on each
    // way out of the function, so the list is free for the next send.
    struct Nesting
    {
        size_t& depth;
        explicit Nesting(size_t& d) : depth(d) { ++depth; }
        ~Nesting() { --depth; }
    } const nesting(sends.depth);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) == ClassID(MonoBehaviour))
        {
            Object* component = gameObject.GetComponentAtIndex(i);
            if (component != nullptr)
                receivers.push_back(component->GetInstanceID());
        }
    }
    bool received = false;
    for (SInt32 id : receivers)
    {
        // Resolved by ID again for each receiver, so a behaviour that an earlier receiver's method
        // destroyed is passed over instead of being called through a stale pointer. One without a
        // managed object has nothing to call either.
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(Object::IDToPointer(id));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        MonoMethod* method = behaviour->FindMethod(name);
        if (method == nullptr)
            continue;
        behaviour->InvokeMethodOrCoroutineChecked(method, argument);
        // Records that a method of that name was found, not that its call succeeded; the coroutine
        // it may have started is not looked at.
        received = true;
    }
    return received;
}

// Depth first, each game object before its children. The object is named by ID because the scripts
// of a sibling visited earlier may have destroyed it. An inactive game object receives nothing
// itself, yet its children are still visited.
bool BroadcastRecursive(SInt32 gameObjectID, char const* name, MonoObject* argument)
{
    Krelo::GameObject* gameObject = PPtr<Krelo::GameObject>(gameObjectID);
    if (gameObject == nullptr)
        return false;
    bool received = SendToScripts(*gameObject, name, argument);
    Transform* transform = gameObject->QueryComponent<Transform>();
    if (transform == nullptr)
        return received;
    // Read after this object's own scripts have run, so children they added are included. The list
    // is complete before any child's scripts run, since those may reparent siblings and shift the
    // indices.
    std::vector<SInt32> children;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        if (child != nullptr && child->GetGameObjectPtr() != nullptr)
            children.push_back(child->GetGameObjectPtr()->GetInstanceID());
    }
    // The call on the right of |= is evaluated each time; a short-circuiting || would end the
    // broadcast at the first child that received the message.
    for (SInt32 child : children)
        received |= BroadcastRecursive(child, name, argument);
    return received;
}

MonoManager* Manager()
{
    return GetMonoManagerPtr();
}

// A class as GetComponent takes it: an engine component class (with its class ID, -1 for none) or a
// script class.
struct ComponentClass
{
    bool engine = false;
    // Also -1 for an engine type whose name is no native class. Engine is still true then, so a
    // query finds nothing and does not go on to the scripts.
    int classID = -1;
};

// An engine class of the engine assembly (not a behaviour class): its class ID, else -1.
int EngineClassIDOfType(MonoClass* klass)
{
    MonoManager* manager = Manager();
    if (manager == nullptr || mono_class_get_image(klass) != manager->GetEngineImage())
        return -1;
    MonoClass* behaviourClass = manager->GetCommonClasses().monoBehaviour;
    // The test is also true for the behaviour base class itself, so a query for that class takes
    // the script path and matches by managed class.
    if (behaviourClass != nullptr && mono_class_is_subclass_of(klass, behaviourClass, false))
        return -1;
    // Looked up by the bare class name without its namespace, so a managed engine class is found
    // only when its native class has the same name.
    int const classID = Object::StringToClassID(mono_class_get_name(klass));
    return classID;
}

// The same image and base class tests without the name look-up. It tells an engine type that has
// no native class from a script class, which a class ID of -1 alone cannot do. While the behaviour
// base class is unknown, each class of the engine image counts as an engine class.
bool IsEngineClassType(MonoClass* klass)
{
    MonoManager* manager = Manager();
    if (manager == nullptr || mono_class_get_image(klass) != manager->GetEngineImage())
        return false;
    MonoClass* behaviourClass = manager->GetCommonClasses().monoBehaviour;
    return behaviourClass == nullptr || !mono_class_is_subclass_of(klass, behaviourClass, false);
}

// What GetComponent asks of a class, kept for the classes last asked (scripts ask for the same few each
// frame; the answer costs a name look-up and two subclass tests). A class belongs to its image and
// domain, so the entries go when either changes (a reload).
ComponentClass ComponentClassOf(MonoClass* klass)
{
    struct Entry
    {
        MonoClass* klass;
        ComponentClass kind;
    };
    static constexpr size_t kEntries = 16;
    static Entry entries[kEntries];
    static size_t next = 0;
    static MonoImage* image = nullptr;
    static MonoDomain* domain = nullptr;
    MonoManager* manager = Manager();
    MonoImage* const engineImage = manager != nullptr ? manager->GetEngineImage() : nullptr;
    MonoDomain* const currentDomain = mono_domain_get();
    // Without an engine image the table is emptied on each call and the new answer is not stored,
    // so an answer given before the image is there cannot outlive that state.
    if (engineImage != image || currentDomain != domain || engineImage == nullptr)
    {
        std::fill(std::begin(entries), std::end(entries), Entry{nullptr, ComponentClass{}});
        image = engineImage;
        domain = currentDomain;
    }
    // Unused entries hold a null class, so a null klass must be kept from matching them.
    for (Entry const& entry : entries)
        if (entry.klass == klass && klass != nullptr)
            return entry.kind;
    ComponentClass kind;
    kind.engine = IsEngineClassType(klass);
    kind.classID = kind.engine ? EngineClassIDOfType(klass) : -1;
    if (engineImage != nullptr)
    {
        // The entries are replaced in turn: after index 15 comes 0, so a seventeenth class takes
        // the place of the first. The position is not reset when the table is emptied, as any slot
        // will do then.
        entries[next] = Entry{klass, kind};
        next = (next + 1) % kEntries;
    }
    return kind;
}

// Arrays, value types and generic instances have other type kinds and are refused, as is a null
// type.
bool IsClassType(MonoReflectionType* type)
{
    return type != nullptr && mono_type_get_type(mono_reflection_type_get_type(type)) == MONO_TYPE_CLASS;
}

// The first behaviour whose script class is klass or derives from it (interfaces count).
MonoBehaviour* FirstBehaviourOfClass(Krelo::GameObject& gameObject, MonoClass* klass)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), ClassID(MonoBehaviour)))
            continue;
        // The static cast relies on the class ID test above.
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentAtIndex(i));
        if (behaviour != nullptr && behaviour->GetInstance() != nullptr &&
            mono_class_is_subclass_of(mono_object_get_class(behaviour->GetInstance()), klass, true))
            return behaviour;
    }
    return nullptr;
}

// An empty list gives an array of length zero, not null. The elements are stored with
// mono_array_setref so that the garbage collector learns of each reference.
MonoArray* WrappersArray(MonoClass* elementClass, std::vector<MonoObject*> const& wrappers)
{
    MonoArray* array = mono_array_new(mono_domain_get(), elementClass, wrappers.size());
    for (size_t i = 0; i < wrappers.size(); ++i)
        mono_array_setref(array, i, wrappers[i]);
    return array;
}
} // namespace

bool SendMonoMessage(Krelo::GameObject& gameObject, char const* name, MonoObject* argument)
{
    return SendToScripts(gameObject, name, argument);
}

bool SendMonoMessageUpwards(Krelo::GameObject& gameObject, char const* name, MonoObject* argument)
{
    // This game object, then each parent's up to the root
    std::vector<SInt32> chain;
    // The chain is fixed before the first send: for C under B under A it is C, B, A, even if a
    // method on C moves C elsewhere. Each of them gets the message, whether or not one before it
    // had a receiver.
    for (Transform* transform = gameObject.QueryComponent<Transform>(); transform != nullptr; transform = transform->GetParent())
    {
        if (transform->GetGameObjectPtr() != nullptr)
            chain.push_back(transform->GetGameObjectPtr()->GetInstanceID());
    }
    // Empty for a game object without a transform, which then receives the message alone.
    if (chain.empty())
        chain.push_back(gameObject.GetInstanceID());
    bool received = false;
    for (SInt32 id : chain)
    {
        Krelo::GameObject* current = PPtr<Krelo::GameObject>(id);
        if (current != nullptr)
            received |= SendToScripts(*current, name, argument);
    }
    return received;
}

bool BroadcastMonoMessage(Krelo::GameObject& gameObject, char const* name, MonoObject* argument)
{
    return BroadcastRecursive(gameObject.GetInstanceID(), name, argument);
}

// Persistent objects are refused first. After that a game object answers with its own active
// state, an object that is no component always passes, and a component answers with its own state.
bool IsActiveSceneObject(Object& object)
{
    if (object.IsPersistent())
        return false;
    if (Krelo::GameObject* gameObject = dynamic_cast<Krelo::GameObject*>(&object))
        return gameObject->IsActive();
    Krelo::Component* component = dynamic_cast<Krelo::Component*>(&object);
    if (component == nullptr)
        return true;
    if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(component))
    {
        // A scriptable object's behaviour stands alone, without a game object to take an active
        // state from, so it passes before that state is asked for.
        MonoScript* script = behaviour->GetScript();
        if (script != nullptr && script->GetScriptType() == kScriptScriptableObject)
            return true;
    }
    return component->IsActive();
}

// Returns null when the type has no class or no class ID, and an empty array when nothing matches.
// An object whose hide flags hold the bit of value 4 is kept in mode 2 alone. Mode 1 also drops
// what IsActiveSceneObject refuses; other modes skip that test.
MonoArray* FindObjectsOfType(MonoReflectionType* type, int mode)
{
    MonoClass* klass = GetClassFromReflectionType(type);
    if (klass == nullptr)
        return nullptr;
    int const classID = GetClassIDFromMonoClass(klass);
    if (classID == -1)
    {
        ErrorString(std::string("FindAllObjectsOfType: The type has to be derived from Object. Type is ") +
                    mono_class_get_name(klass) + ".");
        return nullptr;
    }

    // The candidates' IDs, then each resolved and filtered
    std::vector<int> ids;
    Object::FindAllDerivedObjects(classID, &ids);
    std::vector<MonoObject*> kept;
    kept.reserve(ids.size());
    for (int id : ids)
    {
        Object* object = PPtr<Object>(id);
        if (object == nullptr)
            continue;
        if ((object->GetHideFlags() & 4) != 0 && mode != 2)
            continue;
        if (mode == 1 && !IsActiveSceneObject(*object))
            continue;
        MonoObject* wrapper = ObjectToMonoObjectImpl(object);
        if (wrapper == nullptr)
            continue;
        // Script classes share the behaviour class ID, so the search by ID returns behaviours of
        // other scripts too; the managed class narrows them to the type asked for.
        if (object->IsDerivedFrom(ClassID(MonoBehaviour)) && !mono_class_is_subclass_of(mono_object_get_class(wrapper), klass, true))
            continue;
        kept.push_back(wrapper);
    }
    return WrappersArray(klass, kept);
}

MonoObject* MonoGetComponentImplementation(Krelo::GameObject& gameObject, char const* className)
{
    // An engine component class
    int const classID = Object::StringToClassID(className);
    // An engine component name wins over a script class of the same name. The name of an engine
    // class that is not a component falls through to the script search.
    if (classID != -1 && Object::IsDerivedFromClassID(classID, ClassID(Component)))
        return ObjectToMonoObjectImpl(gameObject.QueryComponentImplementation(classID));

    // A script class
    MonoManager* manager = Manager();
    MonoScript* script = manager != nullptr ? manager->FindRuntimeScript(className) : nullptr;
    MonoClass* klass = script != nullptr ? script->GetClass() : nullptr;
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = FirstBehaviourOfClass(gameObject, klass);
    return behaviour != nullptr ? behaviour->GetInstance() : nullptr;
}

MonoObject* MonoGetComponentImplementation(Krelo::GameObject& gameObject, MonoReflectionType* type)
{
    MonoType* const managedType = type != nullptr ? mono_reflection_type_get_type(type) : nullptr;
    if (managedType == nullptr || mono_type_get_type(managedType) != MONO_TYPE_CLASS)
        return nullptr;
    MonoClass* klass = mono_class_from_mono_type(managedType);
    ComponentClass const kind = ComponentClassOf(klass);
    if (kind.engine)
        return kind.classID != -1 ? ObjectToMonoObjectImpl(gameObject.QueryComponentImplementation(kind.classID)) : nullptr;
    // An interface type has the class kind as well, so one declared by a script gets this far and
    // finds the first behaviour that implements it.
    MonoBehaviour* behaviour = FirstBehaviourOfClass(gameObject, klass);
    return behaviour != nullptr ? behaviour->GetInstance() : nullptr;
}

MonoArray* MonoGetComponentsImplementation(Krelo::GameObject& gameObject, MonoReflectionType* type)
{
    MonoManager* manager = Manager();
    if (!IsClassType(type) || manager == nullptr || manager->GetCommonClasses().component == nullptr)
        return nullptr;
    MonoClass* klass = GetClassFromReflectionType(type);
    bool const engine = IsEngineClassType(klass);
    int const classID = engine ? EngineClassIDOfType(klass) : -1;
    // The list is kept for the next call (a nested call finds it taken and makes its own)
    static std::vector<MonoObject*> kept;
    std::vector<MonoObject*> found;
    found.swap(kept);
    found.clear();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        int const componentClass = gameObject.GetComponentClassIDAtIndex(i);
        if (engine)
        {
            // An engine type without a native class matches no component, so the answer is an
            // empty array, where the query for a single component gives null.
            if (classID != -1 && Object::IsDerivedFromClassID(componentClass, classID))
                if (MonoObject* wrapper = ObjectToMonoObjectImpl(gameObject.GetComponentAtIndex(i)))
                    found.push_back(wrapper);
            continue;
        }
        if (!Object::IsDerivedFromClassID(componentClass, ClassID(MonoBehaviour)))
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentAtIndex(i));
        if (behaviour != nullptr && behaviour->GetInstance() != nullptr &&
            mono_class_is_subclass_of(mono_object_get_class(behaviour->GetInstance()), klass, true))
            found.push_back(behaviour->GetInstance());
    }
    // The element type is the component base class whatever type was asked for, so a caller must
    // not expect an array of the requested class.
    MonoArray* array = WrappersArray(manager->GetCommonClasses().component, found);
    // Cleared first, so the kept list holds no old object pointers. The larger storage survives:
    // if this call's list has room for 64 and a nested call left one for 8, the 64 are kept and
    // the 8 are freed on return.
    found.clear();
    if (found.capacity() > kept.capacity())
        found.swap(kept);
    return array;
}

// Equality as scripts see it: a wrapper whose native object is gone counts as null. Two such
// wrappers are equal, and one equals a real null, but neither equals a living object. Two living
// ones are compared by instance ID, not by managed reference.
bool CompareBaseObjects(MonoObject* left, MonoObject* right)
{
    bool const leftNull = left == nullptr || static_cast<Object*>(PPtr<Object>(GetWrapperInstanceID(left))) == nullptr;
    bool const rightNull = right == nullptr || static_cast<Object*>(PPtr<Object>(GetWrapperInstanceID(right))) == nullptr;
    if (leftNull || rightNull)
        return leftNull && rightNull;
    return GetWrapperInstanceID(left) == GetWrapperInstanceID(right);
}

Krelo::GameObject* MonoCreateGameObject(char const* name)
{
    // Only a null name gets the default; an empty one is passed on as it is.
    return CreateGameObject(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}

MonoObject* MonoAddComponent(Krelo::GameObject& gameObject, char const* className)
{
    std::string error;
    Krelo::Component* component = AddComponent(gameObject, className, &error);
    if (component == nullptr)
    {
        // A behaviour class of the game's assemblies is added through its script entry: say so when
        // no loaded level holds one.
        std::string const name = className != nullptr ? className : "";
        // The last dot parts namespace from class: "Game.Units.Orc" gives "Game.Units" and "Orc",
        // while "Orc" alone is looked up in the empty namespace.
        size_t const dot = name.rfind('.');
        MonoClass* behaviour = GetMonoManager() != nullptr ? GetMonoManager()->GetBuiltinMonoClass("MonoBehaviour") : nullptr;
        MonoClass* klass = GetMonoManager() != nullptr && !name.empty()
                               ? GetMonoManager()->GetMonoClass(dot == std::string::npos ? name.c_str() : name.c_str() + dot + 1,
                                                                dot == std::string::npos ? "" : name.substr(0, dot).c_str())
                               : nullptr;
        // This only lengthens the warning; the result is null in either case.
        if (klass != nullptr && behaviour != nullptr && mono_class_is_subclass_of(klass, behaviour, false))
            error += "\nThe script class '" + name +
                     "' has no script entry (a MonoScript) in a loaded level: add one to a level's description "
                     "for AddComponent to find the class.";
        WarningStringObject(error, &gameObject);
        // A strict run fails on a component a script could not add.
        NoteScriptError();
        return nullptr;
    }
    return ObjectToMonoObjectImpl(component);
}

// Both destroy functions end here for a component and have checked its class, which the static
// cast needs. A component without a game object is destroyed directly. Otherwise RemoveComponent
// must succeed first; if it refuses, the component stays alive and the reason, when there is one,
// is logged.
void DelayedDestroyComponentCallback(Object* component, void*)
{
    std::string error;
    Krelo::Component& target = *static_cast<Krelo::Component*>(component);
    if (target.GetGameObjectPtr() == nullptr || RemoveComponent(target, &error))
        DestroyObject(component);
    else if (!error.empty())
        DebugStringToFile("Can't remove component.\n" + error, 0, __FILE__, __LINE__, kModeLog, component);
}

void DestroyObjectMono(Object* object, float delay)
{
    // Comes before the null test, so even a null object gives the error outside play.
    if (!IsWorldPlaying())
    {
        ErrorString("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you "
                    "really want to destroy something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    if (object == nullptr)
        return;
    // Detaching a component has to wait until the delay is over, so it gets its own callback, and
    // a refusal is found only then.
    if (object->IsDerivedFrom(ClassID(Component)))
        CallDelayed(&DelayedDestroyComponentCallback, object, delay, nullptr, 0.0f, nullptr, kDestroyMode);
    else
        DestroyObjectDelayed(object, delay);
}

void DestroyObjectMonoImmediate(Object* object, bool)
{
    // Refused while the flag is set, before the object is looked at, so nothing is destroyed in
    // the middle of those callbacks.
    if (GetDisableImmediateDestruction())
    {
        ErrorStringObject("Destroying object immediately is not permitted during physics trigger and contact callbacks. "
                          "You must use Destroy instead.",
                          object);
        return;
    }
    if (object == nullptr)
        return;
    // Calls the delayed callback directly, so immediate and delayed destruction treat a refused
    // removal alike.
    if (object->IsDerivedFrom(ClassID(Component)))
        DelayedDestroyComponentCallback(object, nullptr);
    else
        DestroyObject(object);
}
