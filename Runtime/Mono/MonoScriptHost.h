#pragma once

// The script host's implementations of the interfaces the object model, the utilities and the player
// call it through, and their installation.

#include "Runtime/BaseClasses/ObjectServices.h"
#include "Runtime/Misc/ScriptHost.h"

class MonoScriptHost : public ScriptHost, public ManagedWrapperHost
{
public:
    // ScriptHost
    Object* FindRuntimeScript(std::string const& className) override;
    Object* FindRuntimeScript(MonoClass* klass) override;
    MonoClass* ClassIDToMonoClass(int classID) override;
    MonoClass* GetScriptClass(Object& script) override;
    int GetScriptType(Object& script) override;
    bool IsEditorScript(Object& script) override;
    void InitScript(Object& script, std::string const& text, std::string const& className, std::string const& nameSpace,
                    bool isEditorScript) override;
    Object* GetBehaviourScript(Krelo::Component& behaviour) override;
    MonoClass* GetBehaviourClass(Krelo::Component& behaviour) override;
    MonoClass* GetBehaviourInstanceClass(Krelo::Component& behaviour) override;
    void SetBehaviourScript(Krelo::Component& behaviour, Object* script) override;
    void SetupAwake(Krelo::Component& behaviour) override;
    bool IsAbstract(MonoClass* klass) override;
    std::string GetClassName(MonoClass* klass) override;
    std::string GetClassNamespace(MonoClass* klass) override;
    bool IsSubclassOf(MonoClass* klass, MonoClass* parent) override;
    std::vector<MonoClass*> GetRequiredComponents(MonoClass* scriptClass) override;
    [[noreturn]] void RaiseNullException(MonoObject* unused) override;

    // ManagedWrapperHost
    UInt32 NewPinnedHandle(MonoObject* wrapper) override;
    void FreeHandle(UInt32 handle) override;
    void ClearCachedNativePointer(MonoObject* wrapper) override;
};

// Installs the host into ScriptHost, ManagedWrapperHost and the player's script-runtime stages.
void InstallMonoScriptHost();
