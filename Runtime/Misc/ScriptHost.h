#pragma once

// What the game-object utilities, the built-in resources and script references need of the script
// host (the embedded managed runtime with its script assets and behaviour scripts). The script host
// installs its implementation at start-up; without one there are no scripts: no script is found, no
// behaviour script can be added, and script objects have no class.

#include "Runtime/BaseClasses/Object.h"

#include <string>
#include <vector>

typedef struct _MonoClass MonoClass;
typedef struct _MonoObject MonoObject;

namespace Krelo
{
class Component;
}

// Kinds of a script asset.
enum MonoScriptType
{
    kScriptNotBuilt = -1,
    kScriptBehaviour = 0,      // derives from MonoBehaviour
    kScriptScriptableObject = 1,
    kScriptOther = 2,
    kScriptEditorScriptableObject = 3,
    kScriptClassNotFound = 4   // the file name does not match the class name
};

class ScriptHost
{
public:
    virtual ~ScriptHost() {}

    // MonoManager::FindRuntimeScript: the script asset (class 115) of the class name or class; null.
    virtual Object* FindRuntimeScript(std::string const& className) = 0;
    virtual Object* FindRuntimeScript(MonoClass* klass) = 0;
    // The managed engine-API class that stands for an engine class; null when there is none.
    virtual MonoClass* ClassIDToMonoClass(int classID) = 0;

    // Script assets (class 115).
    virtual MonoClass* GetScriptClass(Object& script) = 0;
    virtual int GetScriptType(Object& script) = 0;
    virtual bool IsEditorScript(Object& script) = 0;
    // MonoScript::Init: script text, class name, namespace and editor flag.
    virtual void InitScript(Object& script, std::string const& text, std::string const& className,
                            std::string const& nameSpace, bool isEditorScript) = 0;

    // Behaviour scripts (class 114 and derived).
    // The script asset that m_Script resolves to; null when none.
    virtual Object* GetBehaviourScript(Krelo::Component& behaviour) = 0;
    virtual MonoClass* GetBehaviourClass(Krelo::Component& behaviour) = 0;
    // The class of the behaviour's script instance; null when it has none.
    virtual MonoClass* GetBehaviourInstanceClass(Krelo::Component& behaviour) = 0;
    // MonoBehaviour::SetScript with no instance (script may be null), then nothing else.
    virtual void SetBehaviourScript(Krelo::Component& behaviour, Object* script) = 0;
    virtual void SetupAwake(Krelo::Component& behaviour) = 0;

    // Managed classes.
    virtual bool IsAbstract(MonoClass* klass) = 0;
    virtual std::string GetClassName(MonoClass* klass) = 0;
    virtual std::string GetClassNamespace(MonoClass* klass) = 0;
    // The runtime's subclass test, interfaces included; a class is no subclass of itself here.
    virtual bool IsSubclassOf(MonoClass* klass, MonoClass* parent) = 0;
    // AttributeHelperEngine.GetRequiredComponents of a script class: the classes of the returned types
    // in order (a null entry stays null); empty when it returned null or raised.
    virtual std::vector<MonoClass*> GetRequiredComponents(MonoClass* scriptClass) = 0;

    // Raises System.NullReferenceException with an empty message in the managed caller; does not
    // return.
    [[noreturn]] virtual void RaiseNullException(MonoObject* unused) = 0;
};

// Null uninstalls. Not owned.
void SetScriptHost(ScriptHost* host);
ScriptHost* GetScriptHost();

// Byte offsets, from the start of a managed wrapper of an engine object, of its instance ID (signed
// 32-bit) and its cached native pointer. The script host sets them from the runtime's field offsets.
struct ManagedWrapperLayout
{
    int instanceIDOffset = -1;
    int cachedPtrOffset = -1;
};
void SetManagedWrapperLayout(ManagedWrapperLayout const& layout);
extern ManagedWrapperLayout gManagedWrapperLayout;

// The player's script-runtime stages: start-up (the runtime with its folder of assemblies and the
// data folder; true when it started) and clean-up. The script host installs them before the player
// starts; when none are installed the player runs without managed code.
struct ScriptRuntimeStages
{
    bool (*initializeFromMain)(const char* monoPath, const char* dataPath, int argc, const char** argv) = nullptr;
    void (*cleanup)() = nullptr;
};
void SetScriptRuntimeStages(ScriptRuntimeStages const& stages);
ScriptRuntimeStages const& GetScriptRuntimeStages();
