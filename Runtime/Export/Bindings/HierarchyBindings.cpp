// The script calls that walk the object hierarchy or keep objects across level loads: a transform's
// children by index, and marking an object to survive the next level load.

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Misc/Player/LevelLoading.h"

KRELO_BINDING int Transform_CUSTOM_GetChildCount(MonoObject* self)
{
    return InvokeBinding<int>([&] { return GetReference<Transform>(self).GetChildrenCount(); });
}

KRELO_BINDING MonoObject* Transform_CUSTOM_GetChild(MonoObject* self, int index)
{
    return InvokeBinding<MonoObject*>([&]() -> MonoObject* {
        Transform& transform = GetReference<Transform>(self);
        if (index < 0 || index >= transform.GetChildrenCount())
            RaiseMonoException("Transform child out of bounds");
        return ObjectToMonoObjectImpl(transform.GetChild(index));
    });
}

KRELO_BINDING void Object_CUSTOM_DontDestroyOnLoad(MonoObject* object)
{
    // A null reference, or one whose object is gone, does nothing
    if (Object* target = GetOptionalReference<Object>(object))
        DontDestroyOnLoad(*target);
}
