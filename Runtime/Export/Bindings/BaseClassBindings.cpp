// The bindings of the base classes that scripts need first: object identity and names, destruction,
// the component and behaviour basics, and script logging.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Utilities/LogAssert.h"


// Gives scripts their first hold on engine objects: comparing, naming and destroying them, moving
// between components, game objects and transforms, switching them on and off, and logging. The
// property bindings resolve the managed wrapper with GetReference inside InvokeBinding, so a null
// or destroyed object becomes a managed exception. Comparison, destruction and logging are meant
// to accept null, so they skip that path and pass on the wrappers, an instance ID or an optional
// pointer. Native objects go back to scripts through ObjectToMonoObjectImpl.
KRELO_BINDING MonoBoolean Object_CUSTOM_CompareBaseObjects(MonoObject* lhs, MonoObject* rhs)
{
    return CompareBaseObjects(lhs, rhs);
}

KRELO_BINDING MonoString* Object_Get_Custom_PropName(MonoObject* self)
{
    return InvokeBinding<MonoString*>([&] { return MonoStringNew(GetReference<Object>(self).GetName()); });
}

KRELO_BINDING void Object_Set_Custom_PropName(MonoObject* self, MonoString* value)
{
    InvokeBinding<int>([&] {
        GetReference<Object>(self).SetName(MonoStringToCpp(value));
        return 0;
    });
}

KRELO_BINDING void Object_CUSTOM_Destroy(MonoObject* object, float delay)
{
    // The object is named by instance ID and not resolved here, so a null argument becomes ID 0,
    // the null reference, and does not raise at this point.
    DestroyObjectMono(PPtr<Object>(object != nullptr ? GetWrapperInstanceID(object) : 0), delay);
}

KRELO_BINDING void Object_CUSTOM_DestroyImmediate(MonoObject* object, MonoBoolean allowAssets)
{
    // The same null rule as Destroy holds, but without a delay; the flag says whether assets may
    // be destroyed too.
    DestroyObjectMonoImmediate(PPtr<Object>(object != nullptr ? GetWrapperInstanceID(object) : 0), allowAssets != 0);
}

KRELO_BINDING MonoObject* Component_Get_Custom_PropGameObject(MonoObject* self)
{
    // The game object pointer is passed on without a null check, whereas the transform getter
    // below raises for an unattached component because it has to call through that pointer.
    return InvokeBinding<MonoObject*>(
        [&] { return ObjectToMonoObjectImpl(GetReference<Krelo::Component>(self).GetGameObjectPtr()); });
}

KRELO_BINDING MonoObject* Component_Get_Custom_PropTransform(MonoObject* self)
{
    return InvokeBinding<MonoObject*>([&]() -> MonoObject* {
        Krelo::GameObject* gameObject = GetReference<Krelo::Component>(self).GetGameObjectPtr();
        if (gameObject == nullptr)
            RaiseMonoException("The component is not attached to any game object!");
        // The transform is found by class ID among the game object's components, not stored in the
        // component.
        return ObjectToMonoObjectImpl(gameObject->QueryComponentImplementation(ClassID(Transform)));
    });
}

KRELO_BINDING MonoObject* GameObject_Get_Custom_PropTransform(MonoObject* self)
{
    return InvokeBinding<MonoObject*>([&] {
        return ObjectToMonoObjectImpl(GetReference<Krelo::GameObject>(self).QueryComponentImplementation(ClassID(Transform)));
    });
}

KRELO_BINDING MonoBoolean GameObject_Get_Custom_PropActive(MonoObject* self)
{
    return InvokeBinding<MonoBoolean>([&] { return MonoBoolean(GetReference<Krelo::GameObject>(self).IsActive()); });
}

KRELO_BINDING void GameObject_Set_Custom_PropActive(MonoObject* self, MonoBoolean value)
{
    InvokeBinding<int>([&] {
        Krelo::GameObject& gameObject = GetReference<Krelo::GameObject>(self);
        // Turning an object on and off are separate native operations, and deactivation also takes
        // a reason; scripts always give the normal one.
        if (value)
            gameObject.Activate();
        else
            gameObject.Deactivate(Krelo::kDeactivateNormal);
        return 0;
    });
}

KRELO_BINDING MonoBoolean Behaviour_Get_Custom_PropEnabled(MonoObject* self)
{
    return InvokeBinding<MonoBoolean>([&] { return MonoBoolean(GetReference<Behaviour>(self).GetEnabled()); });
}

KRELO_BINDING void Behaviour_Set_Custom_PropEnabled(MonoObject* self, MonoBoolean value)
{
    InvokeBinding<int>([&] {
        GetReference<Behaviour>(self).SetEnabled(value != 0);
        return 0;
    });
}

KRELO_BINDING void Debug_CUSTOM_Internal_Log(int level, MonoString* message, MonoObject* context)
{
    // Level 0 gives 0x4400, 1 gives 0x4200, and every other value, including negative ones, gives
    // 0x4100 and is also counted as a script error below.
    int const mode = level == 0 ? 0x4400 : level == 1 ? 0x4200 : 0x4100;
    // The optional lookup returns null instead of raising, so a missing or destroyed context still
    // lets the message be logged, and no InvokeBinding is needed for it.
    Object* contextObject = GetOptionalReference<Object>(context);
    // The line's place is the script's call, where the debug files give it
    char const* file = "";
    int line = 0;
    ScriptCallerPosition(file, line);
    if (level != 0 && level != 1)
        NoteScriptError();
    // Converted into the thread's kept text, so that a line allocates nothing once one as long was logged
    thread_local std::string text;
    // The buffer belongs to the thread, so threads that log at the same time do not overwrite each
    // other's text.
    MonoStringToCpp(message, text);
    DebugStringToFile(text, 0, file, line, mode, contextObject);
}
