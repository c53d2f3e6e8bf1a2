// The bindings of game objects, components and object searches: creation, component lookup and
// shortcuts, tags and layers, searches by type, tag and path, cloning and the message family.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <vector>

namespace
{
// Resolves the component first, then its game object. The dereference at the end relies on
// RaiseMonoException not returning, so callers get a usable reference and need no null test of
// their own.
Krelo::GameObject& GetGameObjectThrow(MonoObject* component)
{
    Krelo::GameObject* gameObject = GetReference<Krelo::Component>(component).GetGameObjectPtr();
    if (gameObject == nullptr)
        RaiseMonoException("The component is not attached to any game object!");
    return *gameObject;
}

// Turns a tag name into its number, raising for a name that isn't defined. Callers can therefore
// treat the result as a valid tag and need no error value.
UInt32 ExtractTagThrowing(MonoString* name)
{
    std::string const tag = MonoStringToCpp(name);
    int const number = StringToTag(tag);
    // The sign has to be tested while the number is still an int. After the cast -1 would be
    // 4294967295, and an undefined tag would pass for a very large one. Zero is accepted as a tag.
    if (number < 0)
        RaiseMonoException(("Tag: " + tag + " is not defined!").c_str());
    return static_cast<UInt32>(number);
}

// The reverse of ExtractTagThrowing: it maps the object's tag number to a name. An empty name
// marks a number with no tag behind it, and raises instead of returning an empty string to the
// script.
MonoString* TagName(Krelo::GameObject& gameObject)
{
    std::string const& name = TagToString(gameObject.GetTag());
    if (name.empty())
        RaiseMonoException("GameObject has undefined tag!");
    return MonoStringNew(name);
}

// Looks the component up by class number, not by managed type, so no reflection object is needed.
// The result is then converted to its managed object.
MonoObject* Shortcut(Krelo::GameObject& gameObject, int classID)
{
    return ObjectToMonoObjectImpl(gameObject.QueryComponentImplementation(classID));
}

// Maps one boolean onto two separate calls. Deactivation also takes a mode, and scripts get
// kDeactivateNormal here.
void SetActive(Krelo::GameObject& gameObject, bool active)
{
    if (active)
        gameObject.Activate();
    else
        gameObject.Deactivate(Krelo::kDeactivateNormal);
}

// Selects the delivery function in Message. The binding macro passes these as constants, so the
// game object and component versions of a message share one dispatcher.
enum MessageKind
{
    kSend,
    kSendUpwards,
    kBroadcast
};

// The last branch is a plain else, so a kind added to the enum without a test of its own would be
// broadcast.
void Message(Krelo::GameObject& gameObject, MessageKind kind, MonoString* name, MonoObject* value)
{
    // Kept in a local because the calls below receive only a pointer into it; the string has to
    // live until the message has been delivered.
    std::string const method = MonoStringToCpp(name);
    if (kind == kSend)
        SendMonoMessage(gameObject, method.c_str(), value);
    else if (kind == kSendUpwards)
        SendMonoMessageUpwards(gameObject, method.c_str(), value);
    else
        BroadcastMonoMessage(gameObject, method.c_str(), value);
}
} // namespace

// The component shortcuts of game objects and components: the first component of the class or derived.
#define KRELO_COMPONENT_SHORTCUT(Property, classID)                                                               \
    KRELO_BINDING MonoObject* GameObject_Get_Custom_Prop##Property(MonoObject* self)                             \
    {                                                                                                             \
        return InvokeBinding<MonoObject*>([&] { return Shortcut(GetReference<Krelo::GameObject>(self), classID); }); \
    }                                                                                                             \
    KRELO_BINDING MonoObject* Component_Get_Custom_Prop##Property(MonoObject* self)                              \
    {                                                                                                             \
        return InvokeBinding<MonoObject*>([&] { return Shortcut(GetGameObjectThrow(self), classID); });          \
    }
// Each use makes two getters. This one gives GameObject_Get_Custom_PropRigidbody and
// Component_Get_Custom_PropRigidbody, both asking for class 54. The component version goes through
// GetGameObjectThrow, so it raises when the component has no game object.
KRELO_COMPONENT_SHORTCUT(Rigidbody, 54)
KRELO_COMPONENT_SHORTCUT(Camera, 20)
KRELO_COMPONENT_SHORTCUT(Light, 108)
KRELO_COMPONENT_SHORTCUT(Animation, 111)
KRELO_COMPONENT_SHORTCUT(ConstantForce, 75)
KRELO_COMPONENT_SHORTCUT(Renderer, 25)
KRELO_COMPONENT_SHORTCUT(Audio, 82)
KRELO_COMPONENT_SHORTCUT(GuiText, 132)
KRELO_COMPONENT_SHORTCUT(NetworkView, 148)
KRELO_COMPONENT_SHORTCUT(GuiElement, 133)
KRELO_COMPONENT_SHORTCUT(GuiTexture, 131)
KRELO_COMPONENT_SHORTCUT(Collider, 56)
KRELO_COMPONENT_SHORTCUT(HingeJoint, 59)
KRELO_COMPONENT_SHORTCUT(ParticleEmitter, 88)
#undef KRELO_COMPONENT_SHORTCUT

// Object.

#define KRELO_FIND_OBJECTS(Name, mode)                                                    \
    KRELO_BINDING MonoArray* Object_CUSTOM_##Name(MonoReflectionType* type)               \
    {                                                                                     \
        return InvokeBinding<MonoArray*>([&] { return FindObjectsOfType(type, mode); }); \
    }
KRELO_FIND_OBJECTS(FindObjectsOfType, 1)
KRELO_FIND_OBJECTS(FindSceneObjectsOfType, 1)
KRELO_FIND_OBJECTS(FindObjectsOfTypeIncludingAssets, 0)
KRELO_FIND_OBJECTS(FindObjectsOfTypeAll, 2)
#undef KRELO_FIND_OBJECTS

KRELO_BINDING int Object_Get_Custom_PropHideFlags(MonoObject* self)
{
    // Resolved as the base Object, so the same binding serves game objects, components and assets
    // alike.
    return InvokeBinding<int>([&] { return GetReference<Object>(self).GetHideFlags(); });
}

KRELO_BINDING void Object_Set_Custom_PropHideFlags(MonoObject* self, int flags)
{
    // The flags are passed on unmasked and replace the value as a whole. A script that wants to
    // add one flag has to read the property, combine the bits and write it back.
    InvokeBinding<int>([&] {
        GetReference<Object>(self).SetHideFlags(flags);
        return 0;
    });
}

// Clones without a placement, so no position or rotation is passed on; InstantiateSingle is the
// variant that takes both.
KRELO_BINDING MonoObject* Object_CUSTOM_Internal_CloneSingle(MonoObject* data)
{
    return InvokeBinding<MonoObject*>([&] { return ObjectToMonoObjectImpl(CloneObject(GetReference<Object>(data))); });
}

KRELO_BINDING MonoObject* Object_CUSTOM_Internal_InstantiateSingle(MonoObject* data, Vector3f const* position,
                                                                   Quaternionf const* rotation)
{
    // Both pointers are dereferenced without a test, so the caller has to supply a position and a
    // rotation. The original is resolved first, ahead of those reads.
    return InvokeBinding<MonoObject*>([&] {
        Object& original = GetReference<Object>(data);
        return ObjectToMonoObjectImpl(InstantiateObject(original, *position, *rotation));
    });
}

// GameObject.

KRELO_BINDING void GameObject_CUSTOM_Internal_CreateGameObject(MonoObject* self, MonoString* name)
{
    // The managed object already exists when this runs. The binding creates the native game object
    // and ties the two together, so the order is: check self, check that creation is allowed,
    // create, then link.
    InvokeBinding<int>([&] {
        // Tested before anything is created. Otherwise a null self would be noticed only at
        // SetWrappedPtr, with a native game object already made and no managed object to hold it.
        if (self == nullptr)
            RaiseNullException(self);
        std::string const text = MonoStringToCpp(name);
        RequireScriptCreatable<Krelo::GameObject>();
        // A null name is passed as a null pointer, not as an empty string, so the creation
        // function can tell "no name" from a name that is empty. The pointer refers to the local
        // text, which outlives the call.
        Krelo::GameObject* gameObject = MonoCreateGameObject(name != nullptr ? text.c_str() : nullptr);
        SetWrappedPtr(self, gameObject);
        return 0;
    });
}

KRELO_BINDING MonoObject* GameObject_CUSTOM_CreatePrimitive(int type)
{
    return InvokeBinding<MonoObject*>([&] { return ObjectToMonoObjectImpl(CreatePrimitive(type)); });
}

KRELO_BINDING MonoObject* GameObject_CUSTOM_GetComponent(MonoObject* self, MonoReflectionType* type)
{
    // The lookup already returns a managed object, so it isn't passed through
    // ObjectToMonoObjectImpl as native results are.
    return InvokeBinding<MonoObject*>(
        [&] { return MonoGetComponentImplementation(GetReference<Krelo::GameObject>(self), type); });
}

KRELO_BINDING MonoObject* GameObject_CUSTOM_GetComponentByName(MonoObject* self, MonoString* name)
{
    // The converted name is a temporary that lives until the end of the return statement, long
    // enough for the pointer taken from it.
    return InvokeBinding<MonoObject*>([&] {
        Krelo::GameObject& gameObject = GetReference<Krelo::GameObject>(self);
        return MonoGetComponentImplementation(gameObject, MonoStringToCpp(name).c_str());
    });
}

KRELO_BINDING MonoArray* GameObject_CUSTOM_GetComponents(MonoObject* self, MonoReflectionType* type)
{
    return InvokeBinding<MonoArray*>([&] { return MonoGetComponentsImplementation(GetReference<Krelo::GameObject>(self), type); });
}

KRELO_BINDING MonoObject* GameObject_CUSTOM_AddComponent(MonoObject* self, MonoString* className)
{
    // The game object is resolved before the class name is converted, so a bad object is dealt
    // with before the name is looked at.
    return InvokeBinding<MonoObject*>([&] {
        Krelo::GameObject& gameObject = GetReference<Krelo::GameObject>(self);
        return MonoAddComponent(gameObject, MonoStringToCpp(className).c_str());
    });
}

KRELO_BINDING int GameObject_Get_Custom_PropLayer(MonoObject* self)
{
    // The cast gives scripts a plain int, matching the int the setter takes.
    return InvokeBinding<int>([&] { return static_cast<int>(GetReference<Krelo::GameObject>(self).GetLayer()); });
}

KRELO_BINDING void GameObject_Set_Custom_PropLayer(MonoObject* self, int layer)
{
    InvokeBinding<int>([&] {
        GetReference<Krelo::GameObject>(self).SetLayer(layer);
        return 0;
    });
}

KRELO_BINDING MonoBoolean GameObject_Get_Custom_PropIsStatic(MonoObject* self)
{
    return InvokeBinding<MonoBoolean>([&] {
        GetReference<Krelo::GameObject>(self);
        return MonoBoolean(0);
    });
}

KRELO_BINDING void GameObject_Set_Custom_PropIsStatic(MonoObject* self, MonoBoolean)
{
    InvokeBinding<int>([&] {
        GetReference<Krelo::GameObject>(self);
        return 0;
    });
}

KRELO_BINDING MonoString* GameObject_Get_Custom_PropTag(MonoObject* self)
{
    return InvokeBinding<MonoString*>([&] { return TagName(GetReference<Krelo::GameObject>(self)); });
}

KRELO_BINDING void GameObject_Set_Custom_PropTag(MonoObject* self, MonoString* name)
{
    // The name is translated before SetTag is entered. If it isn't defined, the exception is
    // raised first and the object keeps its old tag.
    InvokeBinding<int>([&] {
        Krelo::GameObject& gameObject = GetReference<Krelo::GameObject>(self);
        gameObject.SetTag(ExtractTagThrowing(name));
        return 0;
    });
}

// Compares tag numbers, not strings. A name that isn't defined raises an exception instead of
// giving false.
KRELO_BINDING MonoBoolean GameObject_CUSTOM_CompareTag(MonoObject* self, MonoString* name)
{
    return InvokeBinding<MonoBoolean>([&] {
        UInt32 const tag = ExtractTagThrowing(name);
        return MonoBoolean(GetReference<Krelo::GameObject>(self).GetTag() == tag);
    });
}

// An undefined tag raises, so it can be told apart from a defined tag that no object carries.
KRELO_BINDING MonoObject* GameObject_CUSTOM_FindGameObjectWithTag(MonoString* name)
{
    return InvokeBinding<MonoObject*>([&] { return ObjectToMonoObjectImpl(FindGameObjectWithTag(ExtractTagThrowing(name))); });
}

KRELO_BINDING MonoArray* GameObject_CUSTOM_FindGameObjectsWithTag(MonoString* name)
{
    // The return type is spelled out because the lambda returns both nullptr and an array pointer,
    // from which a single type can't be deduced.
    return InvokeBinding<MonoArray*>([&]() -> MonoArray* {
        UInt32 const tag = ExtractTagThrowing(name);
        // One buffer for the whole run
        static std::vector<Krelo::GameObject*> found;
        // The static vector still holds the previous call's pointers, some of which may belong to
        // destroyed objects, so it is emptied before the search.
        found.clear();
        FindGameObjectsWithTag(tag, found);
        // The class from the manager's class table (a lookup by name allocates in the runtime each call).
        MonoManager* manager = GetMonoManagerPtr();
        MonoClass* klass = manager != nullptr ? manager->ClassIDToMonoClass(ClassID(GameObject)) : nullptr;
        // With no manager or no class the result is null, not an empty array. When the class is
        // known but nothing carries the tag, the script gets an array of length 0.
        if (klass == nullptr)
            return nullptr;
        // The array is sized from the finished search, so three matches give length 3 and the loop
        // fills indices 0 to 2 without gaps.
        MonoArray* array = mono_array_new(mono_domain_get(), klass, found.size());
        // References go in through mono_array_setref, which tells the garbage collector about the
        // store; a plain assignment into the array's memory would bypass that.
        for (size_t i = 0; i < found.size(); ++i)
            mono_array_setref(array, i, ObjectToMonoObjectImpl(found[i]));
        return array;
    });
}

KRELO_BINDING MonoObject* GameObject_CUSTOM_Find(MonoString* path)
{
    // The search yields a transform, while scripts expect the game object, so one more step leads
    // from one to the other. No match gives null and raises nothing.
    return InvokeBinding<MonoObject*>([&]() -> MonoObject* {
        Transform* transform = FindActiveTransformWithPath(MonoStringToCpp(path).c_str());
        return transform != nullptr ? ObjectToMonoObjectImpl(transform->GetGameObjectPtr()) : nullptr;
    });
}

// Each use makes a game object and a component version that differ only in how the target is
// found. For a component it is the owning game object, so the message isn't limited to the
// component it was called on.
#define KRELO_MESSAGE_BINDINGS(Name, kind)                                                                          \
    KRELO_BINDING void GameObject_CUSTOM_##Name(MonoObject* self, MonoString* name, MonoObject* value, int)        \
    {                                                                                                               \
        InvokeBinding<int>([&] {                                                                                    \
            Message(GetReference<Krelo::GameObject>(self), kind, name, value);                                      \
            return 0;                                                                                               \
        });                                                                                                         \
    }                                                                                                               \
    KRELO_BINDING void Component_CUSTOM_##Name(MonoObject* self, MonoString* name, MonoObject* value, int)         \
    {                                                                                                               \
        InvokeBinding<int>([&] {                                                                                    \
            Message(GetGameObjectThrow(self), kind, name, value);                                                   \
            return 0;                                                                                               \
        });                                                                                                         \
    }
// Gives GameObject_CUSTOM_SendMessage and Component_CUSTOM_SendMessage, both with kSend. The kind
// is fixed at compile time and scripts can't choose it.
KRELO_MESSAGE_BINDINGS(SendMessage, kSend)
KRELO_MESSAGE_BINDINGS(SendMessageUpwards, kSendUpwards)
KRELO_MESSAGE_BINDINGS(BroadcastMessage, kBroadcast)
#undef KRELO_MESSAGE_BINDINGS

KRELO_BINDING void GameObject_CUSTOM_PlayAnimation(MonoObject*, MonoObject*)
{
    ErrorString("gameObject.PlayAnimation(); is not supported anymore. Use animation.Stop();");
}

// Only logs an error. The object parameter is unnamed and never read, so the call changes no
// animation.
KRELO_BINDING void GameObject_CUSTOM_StopAnimation(MonoObject*)
{
    ErrorString("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();");
}

// Component.

KRELO_BINDING MonoObject* Component_CUSTOM_GetComponent(MonoObject* self, MonoReflectionType* type)
{
    // The lookup covers the whole game object the component sits on, so it can return a sibling,
    // or the component itself if its type fits.
    return InvokeBinding<MonoObject*>([&] { return MonoGetComponentImplementation(GetGameObjectThrow(self), type); });
}

KRELO_BINDING MonoArray* Component_CUSTOM_GetComponents(MonoObject* self, MonoReflectionType* type)
{
    return InvokeBinding<MonoArray*>([&] { return MonoGetComponentsImplementation(GetGameObjectThrow(self), type); });
}

// Doesn't raise for a missing component: the optional reference gives null and the answer is
// false. It asks the component itself, whereas the setter acts on the game object.
KRELO_BINDING MonoBoolean Component_Get_Custom_PropActive(MonoObject* self)
{
    Krelo::Component* component = GetOptionalReference<Krelo::Component>(self);
    return MonoBoolean(component != nullptr && component->IsActive());
}

// Switches the whole game object, so the other components on it are affected as well. Any nonzero
// managed boolean counts as true.
KRELO_BINDING void Component_Set_Custom_PropActive(MonoObject* self, MonoBoolean value)
{
    InvokeBinding<int>([&] {
        SetActive(GetGameObjectThrow(self), value != 0);
        return 0;
    });
}

// Components have no tag of their own here; the name read is that of the owning game object.
KRELO_BINDING MonoString* Component_Get_Custom_PropTag(MonoObject* self)
{
    return InvokeBinding<MonoString*>([&] { return TagName(GetGameObjectThrow(self)); });
}

// Changes the tag of the game object, so every component on it reports the new one. The object is
// resolved first, then the name, and SetTag runs only if both succeed.
KRELO_BINDING void Component_Set_Custom_PropTag(MonoObject* self, MonoString* name)
{
    InvokeBinding<int>([&] {
        Krelo::GameObject& gameObject = GetGameObjectThrow(self);
        gameObject.SetTag(ExtractTagThrowing(name));
        return 0;
    });
}

// The name is resolved before the component. With an undefined tag and an unattached component
// together, the script therefore gets the tag error.
KRELO_BINDING MonoBoolean Component_CUSTOM_CompareTag(MonoObject* self, MonoString* name)
{
    return InvokeBinding<MonoBoolean>([&] {
        UInt32 const tag = ExtractTagThrowing(name);
        return MonoBoolean(GetGameObjectThrow(self).GetTag() == tag);
    });
}
