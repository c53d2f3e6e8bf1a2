/*
 * Lets engine code that knows just Object, Component and MonoClass handles reach the script
 * runtime. Calls about an asset or component first narrow the argument to MonoScript or
 * MonoBehaviour, and class lookups first fetch the MonoManager; when either is absent, the caller
 * gets a neutral answer such as null, false or an empty list. The host object has no fields of its
 * own, so answers come from the asset, the behaviour, the manager or the Mono runtime.
 * InstallMonoScriptHost has to run before engine code can get here through the registered
 * interfaces.
 */
#include "Runtime/Mono/MonoScriptHost.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/SubsystemHooks.h"
#include "Runtime/Mono/MainThreadQueue.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptAnimationEvent.h"

#include <cstring>

namespace
{
// The class check comes before the cast because callers pass plain Objects; another kind of object
// gives null, which the methods below turn into their neutral result.
MonoScript* AsScript(Object& object)
{
    return object.IsDerivedFrom(ClassID(MonoScript)) ? static_cast<MonoScript*>(&object) : nullptr;
}

MonoBehaviour* AsBehaviour(Krelo::Component& component)
{
    return component.IsDerivedFrom(ClassID(MonoBehaviour)) ? static_cast<MonoBehaviour*>(&component) : nullptr;
}
} // namespace

Object* MonoScriptHost::FindRuntimeScript(std::string const& className)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->FindRuntimeScript(className) : nullptr;
}

Object* MonoScriptHost::FindRuntimeScript(MonoClass* klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->FindRuntimeScript(klass) : nullptr;
}

MonoClass* MonoScriptHost::ClassIDToMonoClass(int classID)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->ClassIDToMonoClass(classID) : nullptr;
}

MonoClass* MonoScriptHost::GetScriptClass(Object& script)
{
    MonoScript* asset = AsScript(script);
    return asset != nullptr ? asset->GetClass() : nullptr;
}

// An object that is no MonoScript reports kScriptNotBuilt, so callers need no separate error
// value.
int MonoScriptHost::GetScriptType(Object& script)
{
    MonoScript* asset = AsScript(script);
    return asset != nullptr ? asset->GetScriptType() : kScriptNotBuilt;
}

bool MonoScriptHost::IsEditorScript(Object& script)
{
    MonoScript* asset = AsScript(script);
    return asset != nullptr && asset->IsEditorScript();
}

void MonoScriptHost::InitScript(Object& script, std::string const& text, std::string const& className,
                                std::string const& nameSpace, bool isEditorScript)
{
    MonoScript* asset = AsScript(script);
    if (asset == nullptr)
        return;
    // The built-in scripts name their assembly by its identifier where a namespace would stand.
    std::string identifier;
    // Either spelling, name space or identifier, selects the same assembly. Any other name space
    // leaves the identifier empty and is itself not passed on to the asset.
    if (nameSpace == kEngineNameSpace || nameSpace == kEngineAssemblyIdentifier)
        identifier = kEngineAssemblyIdentifier;
    else if (nameSpace == kEditorNameSpace || nameSpace == kEditorAssemblyIdentifier)
        identifier = kEditorAssemblyIdentifier;
    asset->Init(text, className, identifier, isEditorScript);
}

Object* MonoScriptHost::GetBehaviourScript(Krelo::Component& behaviour)
{
    MonoBehaviour* script = AsBehaviour(behaviour);
    return script != nullptr ? script->GetScript() : nullptr;
}

MonoClass* MonoScriptHost::GetBehaviourClass(Krelo::Component& behaviour)
{
    MonoBehaviour* script = AsBehaviour(behaviour);
    MonoScript* asset = script != nullptr ? script->GetScript() : nullptr;
    return asset != nullptr ? asset->GetClass() : nullptr;
}

// Reads the class from the live managed object, where GetBehaviourClass reads it from the script
// asset. It is null while the behaviour has no instance, even if its script already has a class.
MonoClass* MonoScriptHost::GetBehaviourInstanceClass(Krelo::Component& behaviour)
{
    MonoBehaviour* script = AsBehaviour(behaviour);
    return script != nullptr && script->GetInstance() != nullptr ? mono_object_get_class(script->GetInstance()) : nullptr;
}

void MonoScriptHost::SetBehaviourScript(Krelo::Component& behaviour, Object* script)
{
    MonoBehaviour* target = AsBehaviour(behaviour);
    if (target == nullptr)
        return;
    // A null script and an object that is no MonoScript both arrive at SetScript as null.
    target->SetScript(script != nullptr ? AsScript(*script) : nullptr, nullptr);
}

void MonoScriptHost::SetupAwake(Krelo::Component& behaviour)
{
    if (MonoBehaviour* target = AsBehaviour(behaviour))
        target->SetupAwake();
}

bool MonoScriptHost::IsAbstract(MonoClass* klass)
{
    // Interfaces carry the abstract flag in their metadata as well, so they also answer true.
    return klass != nullptr && (mono_class_get_flags(klass) & MONO_TYPE_ATTR_ABSTRACT) != 0;
}

std::string MonoScriptHost::GetClassName(MonoClass* klass)
{
    return klass != nullptr ? mono_class_get_name(klass) : "";
}

std::string MonoScriptHost::GetClassNamespace(MonoClass* klass)
{
    return klass != nullptr ? mono_class_get_namespace(klass) : "";
}

bool MonoScriptHost::IsSubclassOf(MonoClass* klass, MonoClass* parent)
{
    // A strict test: a class is not its own subclass here, though Mono's check alone would say so.
    // The last argument makes implemented interfaces count as parents.
    return klass != nullptr && parent != nullptr && klass != parent && mono_class_is_subclass_of(klass, parent, true);
}

std::vector<MonoClass*> MonoScriptHost::GetRequiredComponents(MonoClass* scriptClass)
{
    std::vector<MonoClass*> result;
    MonoManager* manager = GetMonoManagerPtr();
    MonoMethod* method = manager != nullptr ? manager->GetCommonClasses().getRequiredComponents : nullptr;
    if (method == nullptr || scriptClass == nullptr)
        return result;
    // Mono takes reference arguments as the object pointers themselves, so the Type object goes
    // into the array directly. The null instance in the invoke means the method must be static.
    void* arguments[] = {mono_type_get_object(mono_domain_get(), mono_class_get_type(scriptClass))};
    MonoObject* exception = nullptr;
    MonoArray* types = reinterpret_cast<MonoArray*>(mono_runtime_invoke(method, nullptr, arguments, &exception));
    // A managed exception yields an empty list, the same result as a class that requires nothing;
    // it is not logged here.
    if (exception != nullptr || types == nullptr)
        return result;
    uintptr_t const count = mono_array_length(types);
    for (uintptr_t i = 0; i < count; i++)
    {
        MonoReflectionType* type = *reinterpret_cast<MonoReflectionType**>(mono_array_addr_with_size(types, sizeof(void*), i));
        // Unset entries of a single attribute are null
        if (MonoClass* required = GetClassFromReflectionType(type))
            result.push_back(required);
    }
    return result;
}

// The leading :: picks the free function; without it the name would resolve to this method and
// recurse.
void MonoScriptHost::RaiseNullException(MonoObject* object)
{
    ::RaiseNullException(object);
}

// A pinned handle keeps the wrapper alive and at a fixed address until FreeHandle gets it back.
// Null gives 0, which FreeHandle ignores, so the pair needs no null check by the caller.
UInt32 MonoScriptHost::NewPinnedHandle(MonoObject* wrapper)
{
    return wrapper != nullptr ? mono_gchandle_new(wrapper, true) : 0;
}

void MonoScriptHost::FreeHandle(UInt32 handle)
{
    if (handle != 0)
        mono_gchandle_free(handle);
}

void MonoScriptHost::ClearCachedNativePointer(MonoObject* wrapper)
{
    // A negative offset means there is no known place for the pointer in the wrapper, and writing
    // there would hit memory before the field area.
    if (wrapper == nullptr || gManagedWrapperLayout.cachedPtrOffset < 0)
        return;
    void* none = nullptr;
    std::memcpy(reinterpret_cast<char*>(wrapper) + gManagedWrapperLayout.cachedPtrOffset, &none, sizeof(none));
}

void InstallMonoScriptHost()
{
    // Static because both setters receive its address and it must outlive this call.
    static MonoScriptHost host;
    SetScriptHost(&host);
    SetManagedWrapperHost(&host);
    ScriptRuntimeStages stages;
    stages.initializeFromMain = &InitializeMonoFromMain;
    stages.cleanup = &CleanupMono;
    SetScriptRuntimeStages(stages);
    SetAnimationEventSender(&SendAnimationEventToScripts);
    GetSubsystemHooks().runQueuedFinalizerWork = [] { GetMainThreadQueue().RunPending(); };
}
