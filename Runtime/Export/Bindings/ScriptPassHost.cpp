// The script host's side of shader script passes: a script object (a behaviour of the pass's class,
// on no game object) made on first use, given the material being drawn in its first field and the
// renderer the queue draws in its second, and asked its callbacks ("OnApply", "OnIsSupported",
// "OnCleanup", visibility).

#include <cstdint>

#include "External/glazewerk/Library/ScriptPass.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RenderQueue.h"
#include "Runtime/Export/Bindings/ScriptBindings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Handles are instance IDs: a script object destroyed elsewhere reads as none.
MonoBehaviour* Resolve(void* object)
{
    return PPtr<MonoBehaviour>(static_cast<SInt32>(reinterpret_cast<intptr_t>(object)));
}

void* CreateScriptObject(const std::string& className)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoScript* script = manager != nullptr ? manager->FindRuntimeScript(className) : nullptr;
    if (script == nullptr || script->GetClass() == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    if (behaviour == nullptr)
        return nullptr;
    behaviour->Reset();
    behaviour->SetHideFlags(13);
    behaviour->SetScript(script, nullptr);
    return reinterpret_cast<void*>(static_cast<intptr_t>(behaviour->GetInstanceID()));
}

void DestroyScriptObject(void* object)
{
    if (MonoBehaviour* behaviour = Resolve(object))
        DestroyObject(behaviour);
}

// Stores value in a reference field that can hold it; other fields are left as they are.
void SetReferenceField(MonoObject* instance, MonoClassField* field, MonoObject* value)
{
    MonoType* type = mono_field_get_type(field);
    int kind = mono_type_get_type(type);
    if (kind != MONO_TYPE_CLASS && kind != MONO_TYPE_OBJECT)
        return;
    if (value != nullptr && !mono_class_is_assignable_from(mono_class_from_mono_type(type), mono_object_get_class(value)))
        return;
    mono_field_set_value(instance, field, value);
}

// The renderer component the render queue is drawing (or telling of its visibility); none for other
// renderers and outside the queue.
Renderer* CurrentRendererComponent()
{
    BaseRenderer* renderer = renderqueue::GetCurrentRenderer();
    if (renderer == nullptr || renderer->GetRendererType() != 0)
        return nullptr;
    return static_cast<Renderer*>(renderer);
}

// The first two instance fields of the script class: the material being set up, and the current
// renderer when the call wants it (else none).
void SetScriptFields(MonoObject* instance, MonoClass* klass, bool wantRenderer)
{
    Krelo::Material* material = nullptr;
    Shader* shader = nullptr;
    int subshader = 0, pass = 0;
    Krelo::Material::GetCurrentState(material, shader, subshader, pass);
    Renderer* renderer = wantRenderer ? CurrentRendererComponent() : nullptr;
    MonoObject* values[2] = {ObjectToMonoObjectImpl(material), ObjectToMonoObjectImpl(renderer)};
    void* iterator = nullptr;
    int index = 0;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        if (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC)
            continue;
        SetReferenceField(instance, field, values[index]);
        if (++index == 2)
            break;
    }
}

bool CallScriptObject(void* object, const char* name, bool answerWhenMissing, bool wantRenderer)
{
    MonoBehaviour* behaviour = Resolve(object);
    MonoObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    if (instance == nullptr)
        return false;
    MonoClass* klass = mono_object_get_class(instance);
    SetScriptFields(instance, klass, wantRenderer);
    // Only a method without parameters can be called.
    MonoMethod* method = FindMethod(klass, name, false);
    if (method == nullptr || mono_signature_get_param_count(mono_method_signature(method)) != 0)
        return answerWhenMissing;
    // An exception is logged and answers false.
    return MonoObjectToBool(CallMethodChecked(klass, instance, method, nullptr, behaviour));
}

const Glazewerk::ScriptPassHost kScriptPassHost = {&CreateScriptObject, &DestroyScriptObject, &CallScriptObject};
} // namespace

void InstallScriptPassHost()
{
    Glazewerk::SetScriptPassHost(&kScriptPassHost);
}
