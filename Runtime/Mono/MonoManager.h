#pragma once

// The global manager of the script host (slot 5): which assembly files load and in which order, the
// managed class and vtable of every engine class, and the managed classes and static methods the host
// looks up once per load. Also the runtime's start-up and clean-up for the player.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/dynamic_bitset.h"

#include <set>
#include <string>
#include <vector>

class MonoScript;

// Type-tree meta flag of the stored script set.
enum { kScriptsFieldMetaFlags = 1 << 17 };

// Classes and static methods found by name after the assemblies load; any entry may be null.
struct CommonMonoClasses
{
    MonoClass* monoBehaviour;
    MonoClass* component;
    MonoClass* scriptableObject;
    MonoClass* vector2;
    MonoClass* vector3;
    MonoClass* vector4;
    MonoClass* rect;
    MonoClass* quaternion;
    MonoClass* matrix4x4;
    MonoClass* resolution;
    MonoClass* particle;
    MonoClass* color;
    MonoClass* raycastHit;
    MonoClass* animationState;
    MonoClass* refCounted;
    MonoClass* collider;
    MonoClass* camera;
    MonoClass* renderTexture;
    MonoClass* layerMask;
    MonoClass* systemEnum;
    MonoClass* iEnumerator;
    MonoClass* systemUInt16;
    MonoClass* systemUInt32;
    MonoClass* systemInt16;
    MonoClass* systemInt32;
    MonoClass* systemByte;
    MonoClass* systemString;
    MonoClass* systemSingle;
    MonoClass* systemDouble;
    MonoClass* waitForSeconds;
    MonoClass* waitForFixedUpdate;
    MonoClass* waitForEndOfFrame;
    MonoClass* www;
    MonoClass* reserved1;
    MonoClass* reserved2;
    MonoClass* mesh;
    MonoClass* coroutine;
    MonoClass* collision;
    MonoClass* contactPoint;
    MonoClass* controllerColliderHit;
    MonoClass* controllerControllerHit;
    MonoClass* event;
    MonoClass* object;
    MonoClass* hideInInspector;
    MonoClass* serializePrivateVariables;
    MonoClass* rpc;
    MonoClass* hostData;
    MonoClass* bitStream;
    MonoClass* networkPlayer;
    MonoClass* guiStyle;
    MonoClass* networkViewID;
    MonoClass* networkMessageInfo;
    MonoClass* animationCurve;
    MonoClass* keyframe;
    MonoClass* boneWeight;
    MonoMethod* invokeMember;
    MonoMethod* invokeStatic;
    MonoMethod* getRequiredComponents;
    MonoMethod* checkIsEditorScript;
    MonoMethod* extractStackTrace;
    MonoMethod* extractStringFromException;
    MonoMethod* beginGUI;
    MonoMethod* endGUI;
    MonoMethod* beginWindows;
    MonoMethod* endWindows;
    MonoMethod* cullAllTerrains;
    MonoMethod* cullAllTerrainsShadowCaster;
    MonoClass* detailPrototype;
    MonoClass* treePrototype;
    MonoClass* treeInstance;
    MonoClass* splatPrototype;
    MonoClass* renderBeforeQueues;
    MonoClass* animationEvent;
};

class MonoManager : public GlobalGameManager
{
public:
    REGISTER_DERIVED_CLASS(MonoManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()

    typedef void RegisterInternalCallsFunction();

    explicit MonoManager(ObjectCreationMode mode);
    virtual ~MonoManager() override;

    // Index 0 becomes the engine API assembly, then every necessary assembly loads.
    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;

    enum ReloadResult
    {
        kLoaded = 0,
        kScriptAssemblyFailed = 1,
        kEngineAssemblyFailed = 2
    };
    int LoadAllNecessaryAssemblies();
    int ReloadAssembly(dynamic_bitset const& mask);
    void LoadAssemblies(dynamic_bitset mask);
    // Reads the assembly at path, checks it and opens it; null when it is missing or refused (a file
    // that is there is then reported by name).
    static MonoAssembly* LoadAssemblyWrapper(std::string const& path);

    std::string GetAssemblyPath(int index) const;
    void SetAssemblyName(int index, std::string const& name, std::string const& identifier);
    int GetAssemblyIndexFromImage(MonoImage* image) const;
    // The path of the loaded assembly that holds the class of a logged exception's first frame
    // ("Namespace.Class.Method (...)") that a loaded assembly holds; the engine assembly's when none does.
    std::string AssemblyPathOfTrace(std::string const& trace) const;
    int GetAssemblyIndexFromIdentifier(std::string const& identifier) const;
    int GetAssemblyCount() const { return static_cast<int>(m_AssemblyNames.size()); }
    MonoImage* GetEngineImage() const { return m_AssemblyImages.empty() ? nullptr : m_AssemblyImages[0]; }
    // The common folder of the script files of the loaded game assemblies, from their debug files ("" when
    // they name none).
    std::string GameScriptSourceFolder() const;

    MonoClass* GetMonoClassWithAssemblyIdentifier(std::string const& className, std::string const& nameSpace,
                                                  std::string const& identifier) const;
    MonoClass* GetMonoClass(char const* className, char const* nameSpace) const;
    MonoClass* GetBuiltinMonoClass(char const* className) const;
    MonoMethod* GetStaticMonoMethodRequire(char const* className, char const* methodName) const;
    MonoObject* CreateInstance(char const* className, char const* nameSpace) const;
    MonoClass* ClassIDToMonoClass(int classID) const;

    MonoScript* FindRuntimeScript(std::string const& className);
    MonoScript* FindRuntimeScript(MonoClass* klass);

    CommonMonoClasses const& GetCommonClasses() const { return m_CommonClasses; }

    // Raised while a behaviour's managed constructor runs.
    int& GetInstanceCreationCounter() { return m_InstanceCreationCounter; }

    std::set<PPtr<MonoScript>>& GetScripts() { return m_Scripts; }
    std::set<std::string>& GetCustomDlls() { return m_CustomDlls; }
    std::vector<std::string> const& GetAssemblyNames() const { return m_AssemblyNames; }
    std::vector<std::string> const& GetAssemblyIdentifiers() const { return m_AssemblyIdentifiers; }
    void ResizeAssemblyMasks(int count);

    void RebuildClassIDToMonoClass(MonoImage* engineImage, MonoImage* secondImage);
    void RebuildCommonMonoClasses();

    // Appends a binding group's registrar; the host keeps the list until CleanupMono.
    static void SetRegisterInternalCalls(RegisterInternalCallsFunction* function);
    static std::vector<RegisterInternalCallsFunction*> const* GetRegisteredInternalCalls();

private:
    // Opens an assembly from bytes ReadCheckedAssembly found sound, with its image beside it when that is
    // accepted; null (reported) when the runtime cannot open or load it.
    static MonoAssembly* OpenCheckedAssembly(std::string&& bytes, std::string const& path);
    // The steps of LoadAssemblies.
    void LoadScriptLanguageLibraries();
    static bool LoadLibrary(std::string const& file, bool last);
    void LoadAssemblyOfSlot(size_t index, bool requested);
    void LoadCustomDlls();
    // The steps of ReloadAssembly.
    std::vector<int> ReleaseManagedInstances();
    int ReportAssembliesNotLoaded(dynamic_bitset const& mask);
    // The index of the assembly refused for a reference it cannot resolve (reported); -1 when none.
    int RefuseFirstUnresolvedAssembly();
    void UnbindAssemblies();
    void BindAssemblies(std::vector<int> const& behaviours);

    template <class Matches> MonoScript* FindRuntimeScriptMatching(Matches matches);

    std::vector<MonoImage*> m_AssemblyImages;
    std::vector<std::string> m_AssemblyNames;
    std::vector<std::string> m_AssemblyIdentifiers;
    std::set<std::string> m_CustomDlls;
    DateTime m_EngineDllModDate;
    std::set<PPtr<MonoScript>> m_Scripts;
    std::vector<MonoClass*> m_ClassIDToMonoClass;
    std::vector<MonoVTable*> m_ClassIDToVTable;
    CommonMonoClasses m_CommonClasses;
    bool m_HasCompileErrors;
    int m_InstanceCreationCounter;
    dynamic_bitset m_AssemblyMask;
    dynamic_bitset m_EditorAssemblyMask;
};

// Fast access to the manager's class tables for the wrapper factory; null while no manager exists.
extern MonoClass** gClassIDToClass;
extern MonoVTable** gClassIDToVTable;
extern int gClassIDTableSize;

extern char const* const kEngineNameSpace;
extern char const* const kEditorNameSpace;
extern char const* const kEngineAssemblyIdentifier;
extern char const* const kEditorAssemblyIdentifier;

// The runtime for the player: starts once per process (folder of assemblies, data folder; the last two
// arguments are not used) and stops at shutdown.
bool InitializeMonoFromMain(char const* monoPath, char const* dataPath, int argc, char const** argv);
void CleanupMono();
// True between a successful InitializeMonoFromMain and CleanupMono.
bool IsMonoStarted();
MonoDomain* GetMonoCreatedDomain();

// The fixed list of binding registrars that start-up runs once each, in order. The bindings library
// installs it before start-up.
void SetMonoBindingsRegistration(MonoManager::RegisterInternalCallsFunction* const* functions, int count);

// Assembly file names from the data must be plain names inside the data folder.
bool IsPlainAssemblyFileName(std::string const& name);

// A plain file name for what the data names "KreloEngine.dll".
extern char const* const kEngineAssemblyFileName;

template <class TransferFunction> void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Scripts, "m_Scripts", kScriptsFieldMetaFlags);
    transfer.Transfer(m_HasCompileErrors, "m_HasCompileErrors");
    transfer.Align();
    transfer.Transfer(m_EngineDllModDate, "m_EngineDllModDate");
    transfer.Transfer(m_CustomDlls, "m_CustomDlls");
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Transfer(m_AssemblyIdentifiers, "m_AssemblyIdentifiers");
}
