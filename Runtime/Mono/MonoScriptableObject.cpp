// Creation of script objects by class name and from a managed constructor.

#include "Runtime/Mono/MonoScriptableObject.h"

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The script when it may make a script object; else the error is logged and null returned.
MonoScript* UsableScript(MonoScript* script, std::string const& className, bool acceptEditorScripts)
{
    if (script == nullptr)
    {
        ErrorString(Format("Instance of %s couldn't be created because there is no script with that name.", className.c_str()));
        return nullptr;
    }
    // The kind is tested before the class, so a script of the wrong kind is reported as such even
    // if its class is also missing.
    int const kind = script->GetScriptType();
    // Editor script objects pass only when the caller asks for them: CreateEngineScriptableObject
    // does, CreateScriptableObject does not.
    if (kind != kScriptScriptableObject && !(acceptEditorScripts && kind == kScriptEditorScriptableObject))
    {
        ErrorString(Format("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.",
                           className.c_str()));
        return nullptr;
    }
    if (script->GetClass() == nullptr)
    {
        ErrorString(Format("Instance of %s couldn't be created. All script needs to successfully compile first!", className.c_str()));
        return nullptr;
    }
    return script;
}
} // namespace

MonoBehaviour* CreateScriptableObject(std::string const& className)
{
    MonoManager* manager = GetMonoManagerPtr();
    // A missing manager is passed on as a null script, so it is logged by UsableScript in the same
    // way as an unknown name.
    MonoScript* script = UsableScript(manager != nullptr ? manager->FindRuntimeScript(className) : nullptr, className, false);
    if (script == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    // The null stands where CreateEngineScriptableObject passes an existing managed object; here
    // there is none yet.
    behaviour->SetScript(script, nullptr);
    ResetObject(*behaviour);
    return behaviour;
}

void CreateEngineScriptableObject(MonoObject* managed)
{
    // An ID of 0 marks an unbound object, but GetWrapperInstanceID also gives 0 while the wrapper
    // layout is unset, so such objects go on to the script lookup.
    if (managed == nullptr || GetWrapperInstanceID(managed) != 0)
        return;
    MonoClass* klass = mono_object_get_class(managed);
    if (klass == nullptr)
    {
        ErrorString("Instance couldn't be created because type was null.");
        return;
    }
    MonoManager* manager = GetMonoManagerPtr();
    // The lookup goes by the class itself; its name serves only the error texts of UsableScript.
    MonoScript* script = UsableScript(manager != nullptr ? manager->FindRuntimeScript(klass) : nullptr,
                                      mono_class_get_name(klass), true);
    if (script == nullptr)
        return;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    // The object under construction is handed over, so the behaviour takes it as its instance and
    // the caller's reference stays the right one.
    behaviour->SetScript(script, managed);
    ResetObject(*behaviour);
}
