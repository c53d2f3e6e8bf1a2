/*
 * Creates, takes apart, clones and searches game objects. Adding by name resolves to the class ID
 * form, which first adds required components by calling itself through AddRequired, with
 * gRequirementDepth bounding that recursion. Cloning has two stages joined by a map from source to
 * clone instance IDs: CloneObjectImpl produces and fills the copies, then
 * AwakeAndActivateClonedObjects brings them to life, and renaming or placing a clone belongs
 * between the two. Questions about scripts go to the host from GetScriptHost, which may be null. A
 * refusal comes back as null or false, with a message for callers that pass an error string.
 */
#include "Runtime/Misc/GameObjectUtility.h"

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/ScriptHost.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstdarg>

using Krelo::Component;
using Krelo::GameObject;

namespace
{
// Both pointers start out null, so CreatePrimitive tests each before the call and also works
// before SetPrimitiveHooks has run.
PrimitiveHooks gPrimitiveHooks;

// Scripts that require themselves, or each other in a ring, would add components without end.
int const kMaxRequirementDepth = 32;
// Counts the AddComponent calls now nested in one another; it is back at 0 once the outermost call
// returns.
int gRequirementDepth = 0;

// The null result has the type AddComponent returns, so a check there can store its message and
// leave in one statement. Callers that return bool ignore it.
Component* Refuse(std::string* error, std::string const& message)
{
    // Without an error string the message is dropped, but the refusal itself still stands.
    if (error != nullptr)
        *error = message;
    return nullptr;
}

bool IsBehaviourScript(int classID)
{
    // Classes derived from MonoBehaviour count too, unlike the plain comparisons with
    // ClassID(MonoBehaviour) elsewhere, which match that one class.
    return Object::IsDerivedFromClassID(classID, ClassID(MonoBehaviour));
}

// Adds a required class or script; a failure is logged and the caller goes on.
void AddRequired(GameObject& gameObject, int classID, Object* script)
{
    // The nested call gets its own string, so a requirement that fails doesn't write into the
    // error text of the component being added.
    std::string error;
    if (AddComponent(gameObject, classID, script, &error) == nullptr)
        ErrorString(error);
}

// The checks of a behaviour script and the components its class requires; false with the message when
// it is refused.
bool PrepareBehaviourScript(GameObject& gameObject, Object* script, std::string* error)
{
    ScriptHost* host = GetScriptHost();
    // Both cases share one message: without a host no script can be resolved, whatever the caller
    // passed.
    if (script == nullptr || host == nullptr)
    {
        Refuse(error, "Can't add script behaviour because the script couldn't be found.");
        return false;
    }
    char const* name = script->GetName().c_str();
    int type = host->GetScriptType(*script);
    // This is tested ahead of the general type check below, which would otherwise report a missing
    // class as one with the wrong base.
    if (type == kScriptClassNotFound)
    {
        Refuse(error, Format("Can't add script behaviour %s. The scripts file name does not match the name of the "
                             "class defined in the script!",
                             name));
        return false;
    }
    if (type != kScriptBehaviour)
    {
        // The editor question comes first, so an editor script gets that message even when its
        // type is also kScriptNotBuilt.
        if (host->IsEditorScript(*script))
            Refuse(error, Format("Can't add script behaviour %s because it is an editor script. To attach a script it "
                                 "needs to be outside the 'Editor' folder.",
                                 name));
        else if (type == kScriptNotBuilt)
            Refuse(error, Format("Script %s has not finished compilation yet. Please wait until compilation of the "
                                 "script has finished and try again.",
                                 name));
        else
            Refuse(error, Format("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", name));
        return false;
    }
    MonoClass* klass = host->GetScriptClass(*script);
    // The type check has passed by now, yet the host may still have no class to offer, and the
    // calls below need one.
    if (klass == nullptr)
    {
        Refuse(error, Format("Can't add script behaviour '%s'. The script needs to derive from MonoBehaviour!", name));
        return false;
    }
    BuildSettings* buildSettings = GetBuildSettings();
    // Abstract classes are refused just for builds numbered 2.1a1 or later. Older builds, and a
    // run without build settings, skip the check and keep accepting them.
    if (buildSettings != nullptr && buildSettings->numericVersion >= GetNumericVersion("2.1a1") &&
        host->IsAbstract(klass))
    {
        Refuse(error, Format("Can't add script behaviour '%s'. The script class can't be abstract!", name));
        return false;
    }

    // Every refusal lies above this loop, so a refused script adds none of the components its
    // class asks for. From here on the result is true, even if a requirement can't be met.
    for (MonoClass* required : host->GetRequiredComponents(klass))
    {
        if (required == nullptr)
            continue;
        bool satisfied = false;
        // A component of a derived class also meets the requirement. The count is read afresh for
        // each required class, so components added for an earlier one, with their own
        // requirements, are seen here.
        for (int i = 0; i < gameObject.GetComponentCount() && !satisfied; i++)
        {
            Component* component = gameObject.GetComponentAtIndex(i);
            satisfied = component != nullptr && IsComponentSubclassOfMonoClass(*component, required);
        }
        if (satisfied)
            continue;
        int engineClass = Object::StringToClassID(host->GetClassName(required));
        // A name counts as an engine class just when its namespace is KreloEngine, in any letter
        // case, and it maps to a Component class. A script class in another namespace that shares
        // its name with an engine class thus goes to the script lookup. A requirement that neither
        // branch resolves is passed over without a message.
        if (stricmp(host->GetClassNamespace(required).c_str(), "KreloEngine") == 0 && engineClass != -1 &&
            Object::IsDerivedFromClassID(engineClass, ClassID(Component)))
            AddRequired(gameObject, engineClass, nullptr);
        else if (Object* requiredScript = host->FindRuntimeScript(required))
            AddRequired(gameObject, ClassID(MonoBehaviour), requiredScript);
    }
    return true;
}

// Appends name to a ", "-separated list.
void AppendName(std::string& list, std::string const& name)
{
    // The separator goes in front of each name but the first: adding "A" and then "B" gives "A,
    // B".
    if (!list.empty())
        list += ", ";
    list += name;
}

// T must be a component class with GetClassIDStatic; the cast relies on the query returning null
// or an object of that class.
template<class T>
T* FindComponent(GameObject& gameObject)
{
    return static_cast<T*>(gameObject.QueryComponentImplementation(T::GetClassIDStatic()));
}
} // namespace

// The order matters: checks that need no changes come first, then the required components, then
// the component itself. Required components that were added stay on the game object if a later
// step refuses.
Component* AddComponent(GameObject& gameObject, int classID, Object* script, std::string* error)
{
    std::string const& className = Object::ClassIDToString(classID);
    if (!Object::IsDerivedFromClassID(classID, ClassID(Component)))
        return Refuse(error, Format("Can't add component because '%s' is not derived from Component.", className.c_str()));
    // Components of derived classes count as already present, so one of them also blocks a class
    // that allows no second instance.
    if (gameObject.CountDerivedComponents(classID) > 0 && !DoesComponentAllowMultipleInclusion(classID))
        return Refuse(error, Format("Can't add component '%s' to %s because such a component is already added to the "
                                    "game object!",
                                    className.c_str(), gameObject.GetName().c_str()));
    // The test precedes the increment: with a limit of 32, the outermost call sees 0, the 32nd
    // nested level sees 31 and runs, and the next sees 32 and is refused. AddRequired logs that
    // refusal and the outer calls go on.
    if (gRequirementDepth >= kMaxRequirementDepth)
        return Refuse(error, Format("Can't add component '%s' to %s because its required components require it "
                                    "again and again.",
                                    className.c_str(), gameObject.GetName().c_str()));

    // The destructor lowers the count on each way out below, including the early returns; a missed
    // decrement would use up the limit for later, unrelated calls.
    struct DepthGuard
    {
        DepthGuard() { gRequirementDepth++; }
        ~DepthGuard() { gRequirementDepth--; }
    } guard;

    // The list is held by value, so nothing the nested AddComponent calls do can alter it in the
    // middle of the loop.
    RequiredComponents const required = FindRequiredComponentsForComponent(classID);
    for (int requiredClass : required)
    {
        // Counting again before each addition skips a class that an earlier requirement has
        // already brought along.
        if (gameObject.CountDerivedComponents(requiredClass) == 0)
            AddRequired(gameObject, requiredClass, nullptr);
    }

    bool behaviourScript = classID == ClassID(MonoBehaviour);
    if (behaviourScript && !PrepareBehaviourScript(gameObject, script, error))
        return nullptr;

    Object* made = Object::Produce(classID, 0, kObjectCreationDefault);
    if (made == nullptr)
        return Refuse(error, Format("Can't add component because the component '%s' can't be produced.", className.c_str()));
    // The derivation check at the top makes this cast valid, since Produce was given a class
    // derived from Component.
    Component* component = static_cast<Component*>(made);
    // Defaults are set while the component is still detached; the Reset further down runs again
    // with the game object in place.
    component->Reset();
    gameObject.AddComponent(component);

    if (behaviourScript)
    {
        ScriptHost* host = GetScriptHost();
        // The script has to be assigned before SetupAwake and ResetObject, so that both work on a
        // behaviour that knows its class.
        host->SetBehaviourScript(*component, script);
        host->SetupAwake(*component);
        ResetObject(*component);
    }
    else
        component->Reset();
    return component;
}

// Engine classes win over scripts of the same name. A name that belongs to an engine class outside
// Component is still tried as a script before it is refused.
Component* AddComponent(GameObject& gameObject, char const* name, std::string* error)
{
    std::string className = name != nullptr ? name : "";
    // The prefix is 12 characters long, so "KreloEngine.Camera" becomes "Camera". The comparison
    // is followed by the shortened name in messages as well.
    if (BeginsWith(className, "KreloEngine."))
        className = className.substr(12);
    int classID = Object::StringToClassID(className);
    if (classID != -1 && Object::IsDerivedFromClassID(classID, ClassID(Component)))
        return AddComponent(gameObject, classID, nullptr, error);
    if (ScriptHost* host = GetScriptHost())
    {
        if (Object* script = host->FindRuntimeScript(className))
            return AddComponent(gameObject, ClassID(MonoBehaviour), script, error);
    }
    if (classID == -1)
        return Refuse(error, Format("Can't add component because class '%s' doesn't exist!", className.c_str()));
    return Refuse(error, Format("Can't add component because '%s' is not derived from Component.", className.c_str()));
}

bool RemoveComponent(Component& component, std::string* error)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    // A component without a game object counts as removed already; the error string is left as it
    // was.
    if (gameObject == nullptr)
        return true;

    ScriptHost* host = GetScriptHost();
    int classID = component.GetClassID();
    MonoClass* scriptClass = IsBehaviourScript(classID) && host != nullptr ? host->GetBehaviourClass(component) : nullptr;
    // Counts the components that could stand in for this one, itself included: those with the same
    // script class for a behaviour, else those with the same class ID.
    int same = 0;
    bool blocked = false;
    std::string dependents;
    // The check runs for every caller; only the names are left out without an error text.
    for (int i = 0; i < gameObject->GetComponentCount(); i++)
    {
        int otherClass = gameObject->GetComponentClassIDAtIndex(i);
        RequiredComponents const& required = FindRequiredComponentsForComponent(otherClass);
        // The binary search needs each required list sorted in ascending order of class ID; in an
        // unsorted list a dependency could go unnoticed.
        if (std::binary_search(required.begin(), required.end(), classID))
        {
            if (error != nullptr)
                AppendName(dependents, Object::ClassIDToString(otherClass));
            blocked = true;
        }
        Component* other = gameObject->GetComponentAtIndex(i);
        MonoClass* otherScript = otherClass == ClassID(MonoBehaviour) && other != nullptr && host != nullptr
                                     ? host->GetBehaviourClass(*other)
                                     : nullptr;
        if (otherScript != nullptr)
        {
            for (MonoClass* type : host->GetRequiredComponents(otherScript))
            {
                if (type == nullptr || !IsComponentSubclassOfMonoClass(component, type))
                    continue;
                // A dependent is named once for each of its requirements that this component
                // meets, so a name can appear more than once.
                if (error != nullptr)
                    AppendName(dependents, host->GetClassName(otherScript) + " (Script)");
                blocked = true;
            }
            if (otherScript == scriptClass)
                same++;
        }
        else if (otherClass == classID)
            same++;
    }

    // Dependents block the removal just when no twin remains. With two colliders of one class and
    // a component that requires it, same is 2 and one may go; for the last one same is 1 and the
    // call refuses.
    if (blocked && same < 2)
    {
        if (error != nullptr)
            *error = Format("Can't remove %s because %s depend on it!", GetComponentOrScriptName(component).c_str(),
                            dependents.c_str());
        return false;
    }
    // Clears text left by an earlier call, so an empty string goes with a removal that succeeded.
    if (error != nullptr)
        error->clear();
    gameObject->RemoveComponent(&component);
    return true;
}

// Components are added in the order named, and one that fails is logged and skipped, so the caller
// gets the game object in any case. The terminator must be a pointer such as nullptr, because
// va_arg reads each argument as one.
GameObject* CreateGameObject(std::string const& name, char const* componentName, ...)
{
    GameObject* gameObject = new GameObject(kObjectCreationDefault);
    gameObject->Reset();
    gameObject->SetName(name);

    va_list names;
    va_start(names, componentName);
    // The first name is the named parameter, so a null there ends the loop before va_arg is used.
    for (char const* next = componentName; next != nullptr; next = va_arg(names, char const*))
    {
        std::string error;
        if (AddComponent(*gameObject, next, &error) == nullptr)
            ErrorString(error);
    }
    va_end(names);
    return gameObject;
}

// Reset comes first so that AwakeFromLoad works from the default values.
void ResetObject(Object& object)
{
    object.Reset();
    object.AwakeFromLoad(kDefaultAwakeFromLoad);
}

void SetPrimitiveHooks(PrimitiveHooks const& hooks)
{
    gPrimitiveHooks = hooks;
}

GameObject* CreatePrimitive(int type)
{
    struct Primitive
    {
        char const* name;
        char const* collider;
        char const* mesh;
    };
    // Rows are indexed by type, so their order is part of the interface: type 3 gives "Cube" with
    // a BoxCollider. A new row also needs the range check below widened.
    static Primitive const kPrimitives[] = {{"Sphere", "SphereCollider", "New-Sphere.mb"},
                                            {"Capsule", "CapsuleCollider", "New-Capsule.mb"},
                                            {"Cylinder", "CapsuleCollider", "New-Cylinder.mb"},
                                            {"Cube", "BoxCollider", "Cube.mb"},
                                            {"Plane", "MeshCollider", "New-Plane.mb"}};
    if (type < 0 || type > 4)
        return nullptr;
    Primitive const& primitive = kPrimitives[type];
    GameObject* gameObject = CreateGameObject(primitive.name, "MeshFilter", primitive.collider, "MeshRenderer", nullptr);

    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    if (Component* filter = gameObject->QueryComponentImplementation(ClassID(MeshFilter)))
    {
        if (gPrimitiveHooks.setSharedMesh != nullptr)
            gPrimitiveHooks.setSharedMesh(*filter, PPtr<Object>(resources.GetResource(ClassID(Mesh), primitive.mesh)));
    }
    // The collider was last reset when the mesh filter had no mesh from here yet; this repeats it
    // with the mesh assigned. The base class is asked for because the collider's own class differs
    // by type.
    if (Component* collider = gameObject->QueryComponentImplementation(ClassID(Collider)))
        collider->Reset();
    if (Component* renderer = gameObject->QueryComponentImplementation(ClassID(Renderer)))
    {
        if (gPrimitiveHooks.setMaterial != nullptr)
            gPrimitiveHooks.setMaterial(*renderer, PPtr<Object>(resources.GetResource(ClassID(Material), "Default-Diffuse.mat")),
                                        0);
    }
    return gameObject;
}

// Works in passes over the whole map: produce every clone, copy the data, redirect references,
// then swap the entries of objects for their clones. Pairs already in remap are processed along
// with the new ones, so start with an empty map.
void CloneObjectImpl(std::vector<Object*>& objects, std::map<long, long>& remap)
{
    for (Object* object : objects)
    {
        if (object != nullptr)
            CollectAndProduceIsland(*object, &remap);
    }

    std::vector<UInt8> buffer;
    for (auto const& pair : remap)
    {
        Object* source = Object::IDToPointer(static_cast<int>(pair.first));
        Object* clone = Object::IDToPointer(static_cast<int>(pair.second));
        if (source == nullptr || clone == nullptr)
            continue;
        // The copy goes through the serialized form, so the clone at first holds the same
        // references as its source.
        WriteObjectToVector(*source, &buffer, kNoTransferFlags);
        ReadObjectFromVector(clone, buffer, kNoTransferFlags);
    }

    for (auto const& pair : remap)
    {
        Object* clone = Object::IDToPointer(static_cast<int>(pair.second));
        if (clone == nullptr)
            continue;
        // References into the island follow the clones; others keep their targets.
        RemapPPtrs(*clone, remap, 6);
        // Done after the data has been read in, so the copy can't overwrite it; activation is left
        // to AwakeAndActivateClonedObjects.
        if (clone->IsDerivedFrom(ClassID(GameObject)))
            Krelo::ClearActiveBitHack(*static_cast<GameObject*>(clone));
    }

    for (Object*& object : objects)
    {
        if (object == nullptr)
            continue;
        auto found = remap.find(object->GetInstanceID());
        // An object that got no clone becomes null in the list rather than staying the source, so
        // callers must check their entries.
        object = found != remap.end() ? Object::IDToPointer(static_cast<int>(found->second)) : nullptr;
    }
}

// Game objects are all activated before the first AwakeFromLoad below. Both loops go in ascending
// order of source ID and look each clone up again, so one that no longer exists is skipped.
void AwakeAndActivateClonedObjects(std::map<long, long> const& remap)
{
    for (auto const& pair : remap)
    {
        Object* clone = Object::IDToPointer(static_cast<int>(pair.second));
        if (clone != nullptr && clone->IsDerivedFrom(ClassID(GameObject)))
            static_cast<GameObject*>(clone)->Activate();
    }
    for (auto const& pair : remap)
    {
        Object* clone = Object::IDToPointer(static_cast<int>(pair.second));
        if (clone == nullptr)
            continue;
        clone->SetHideFlags(0);
        clone->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
}

namespace
{
Object* CloneAndRename(Object& object, std::map<long, long>& remap)
{
    std::vector<Object*> objects(1, &object);
    CloneObjectImpl(objects, remap);
    Object* clone = objects[0];
    // The suffix is added to whatever name was copied: "Cube" gives "Cube(Clone)", and a clone of
    // that gives "Cube(Clone)(Clone)".
    if (clone != nullptr)
        clone->SetName(clone->GetName() + "(Clone)");
    return clone;
}
} // namespace

Object* CloneObject(Object& object)
{
    std::map<long, long> remap;
    Object* clone = CloneAndRename(object, remap);
    AwakeAndActivateClonedObjects(remap);
    return clone;
}

// The caller must pass remap to AwakeAndActivateClonedObjects afterwards; the gap lets it change
// the clone before it awakens.
Object* InstantiateObject(Object& object, Vector3f const& position, Quaternionf const& rotation,
                          std::map<long, long>& remap)
{
    Object* clone = CloneAndRename(object, remap);
    if (clone == nullptr)
        return nullptr;
    // For a component the transform to place is the one on the clone's game object; other kinds of
    // object are returned unplaced.
    GameObject* gameObject = nullptr;
    if (clone->IsDerivedFrom(ClassID(Component)))
        gameObject = static_cast<Component*>(clone)->GetGameObjectPtr();
    else if (clone->IsDerivedFrom(ClassID(GameObject)))
        gameObject = static_cast<GameObject*>(clone);
    if (gameObject != nullptr)
    {
        if (Transform* transform = FindComponent<Transform>(*gameObject))
        {
            transform->SetPosition(position);
            transform->SetRotation(rotation);
        }
    }
    return clone;
}

Object* InstantiateObject(Object& object, Vector3f const& position, Quaternionf const& rotation)
{
    std::map<long, long> remap;
    Object* clone = InstantiateObject(object, position, rotation, remap);
    // Runs after placing, so code that awakens already finds the clone at its final position and
    // rotation.
    AwakeAndActivateClonedObjects(remap);
    return clone;
}

GameObject* FindGameObjectWithTag(UInt32 tag)
{
    List& tagged = Krelo::GetGameObjectManager().first;
    for (List::iterator it = tagged.begin(); it != tagged.end(); ++it)
    {
        // The cast relies on each node in this list being a ListNode<GameObject*>. The first match
        // in list order wins.
        GameObject* gameObject = static_cast<ListNode<GameObject*>&>(*it).GetData();
        if (gameObject->GetTag() == tag)
            return gameObject;
    }
    return nullptr;
}

void FindGameObjectsWithTag(UInt32 tag, std::vector<GameObject*>& gameObjects)
{
    // Results of an earlier search are dropped, so no match leaves the vector empty.
    gameObjects.clear();
    List& tagged = Krelo::GetGameObjectManager().first;
    for (List::iterator it = tagged.begin(); it != tagged.end(); ++it)
    {
        GameObject* gameObject = static_cast<ListNode<GameObject*>&>(*it).GetData();
        if (gameObject->GetTag() == tag)
            gameObjects.push_back(gameObject);
    }
}

void SendMessageToEveryone(MessageIdentifier message, MessageData data)
{
    // A handler may destroy game objects: collect IDs and look each up again before its turn.
    std::vector<Object*> gameObjects;
    Object::FindObjectsOfType(ClassID(GameObject), &gameObjects);
    std::vector<SInt32> instanceIDs;
    instanceIDs.reserve(gameObjects.size());
    for (Object* object : gameObjects)
        instanceIDs.push_back(object->GetInstanceID());
    for (SInt32 instanceID : instanceIDs)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointer(instanceID));
        // Activity is tested at the object's turn, so one deactivated by an earlier handler gets
        // no message; objects created meanwhile aren't in the list.
        if (gameObject != nullptr && gameObject->IsActive())
            gameObject->SendMessageAny(message, data);
    }
}

Object* GetComponentWithScript(GameObject& gameObject, int classID, Object* script)
{
    // For other classes script is ignored and the class ID alone decides.
    if (classID != ClassID(MonoBehaviour))
        return gameObject.QueryComponentImplementation(classID);
    ScriptHost* host = GetScriptHost();
    MonoClass* scriptClass = script != nullptr && host != nullptr ? host->GetScriptClass(*script) : nullptr;
    // A class found here also proves that host isn't null, which the loop below relies on.
    if (scriptClass == nullptr)
        return nullptr;
    int count = gameObject.GetComponentCount();
    for (int i = 0; i < count; i++)
    {
        if (!IsBehaviourScript(gameObject.GetComponentClassIDAtIndex(i)))
            continue;
        Component* component = gameObject.GetComponentAtIndex(i);
        MonoClass* instanceClass = component != nullptr ? host->GetBehaviourInstanceClass(*component) : nullptr;
        if (instanceClass != nullptr && (instanceClass == scriptClass || host->IsSubclassOf(instanceClass, scriptClass)))
            return component;
    }
    return nullptr;
}

bool IsComponentSubclassOfMonoClass(Component& component, MonoClass* klass)
{
    ScriptHost* host = GetScriptHost();
    if (host == nullptr || klass == nullptr)
        return false;
    // Behaviours take their class from their script, since their class ID is no guide to it;
    // engine components map from the class ID.
    MonoClass* own = IsBehaviourScript(component.GetClassID()) ? host->GetBehaviourClass(component)
                                                               : host->ClassIDToMonoClass(component.GetClassID());
    if (own == nullptr)
        return false;
    // Despite the name, the class itself counts as a match.
    return own == klass || host->IsSubclassOf(own, klass);
}

std::string GetComponentOrScriptName(Component& component)
{
    if (IsBehaviourScript(component.GetClassID()))
    {
        ScriptHost* host = GetScriptHost();
        // A behaviour whose host or script is missing falls through to its engine class name.
        if (Object* script = host != nullptr ? host->GetBehaviourScript(component) : nullptr)
            return script->GetName() + " (Script)";
    }
    return component.GetClassName();
}
