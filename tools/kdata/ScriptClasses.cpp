// The script host's classes (MonoManager, MonoScript, MonoBehaviour) for the tool. Kept apart from
// EngineClasses.cpp so that only programs that call LinkScriptClasses link the script host in.

#include "tools/kdata/Kdata.h"

#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/ScriptHost.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoClassRegistration.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptCodeLoader.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kdata
{
namespace
{
// The identifier a script asset gives an assembly by: the engine's file name stands for the engine's
// assembly (its classes, a GUISkin say, in the engine's namespace); a game's is its file name.
std::string AssemblyIdentifierOf(std::string const& assembly)
{
    return assembly == kEngineAssemblyFileName ? std::string(kEngineAssemblyIdentifier) : assembly;
}

// Whether the class is in the assembly the running script host loaded; false when no host runs.
bool CheckScriptClass(std::string const& className, std::string const& assemblyName, std::string const& where)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return false;
    std::string const assembly = AssemblyIdentifierOf(assemblyName);
    MonoScript* asset = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript)));
    asset->Init("", className, assembly, false);
    std::string const nameSpace = asset->GetNameSpace();
    DestroyObject(asset);
    if (manager->GetAssemblyIndexFromIdentifier(assembly) < 0)
        throw Error(where + ": the assembly '" + assemblyName + "' is not loaded by the script host");
    if (manager->GetMonoClassWithAssemblyIdentifier(className, nameSpace, assembly) == nullptr)
        throw Error(where + ": the assembly '" + assemblyName + "' has no class '" + className + "'");
    return true;
}
// The entry whose script the host binds: a script error of its class (a method's wrong form) is a warning of it.
std::string gBindingWhere;

void WarnOfScriptError(std::string const& message, std::string const& file, int line)
{
    std::string text = message;
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    Warn(gBindingWhere + ": " + file + ":" + std::to_string(line) + ": " + text);
}

// A bound script asset and a behaviour with its managed instance (field initialisers and constructor
// run), laid out by the engine's transfer and dropped afterwards.
void LayOutScript(std::string const& className, std::string const& assembly, TypeTree& tree, std::vector<UInt8>& bytes,
                  std::string const& where)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        throw Error(where + ": no script host runs to lay out '" + className +
                    "'; name the folder of compiled assemblies (--assemblies FOLDER)");
    // A class the assembly lacks is named before the engine's own message for a script it can't load
    CheckScriptClass(className, assembly, where);
    MonoScript* asset = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript)));
    asset->Init("", className, AssemblyIdentifierOf(assembly), false);
    // The class's wrong method forms are warnings of this entry, not engine log lines
    gBindingWhere = where;
    MonoScript::ms_ReportScriptError = &WarnOfScriptError;
    asset->AwakeFromLoad(kDefaultAwakeFromLoad);
    MonoScript::ms_ReportScriptError = nullptr;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    behaviour->SetScript(asset, nullptr);
    bool const bound = behaviour->GetInstance() != nullptr;
    if (bound)
    {
        GenerateTypeTree(*behaviour, &tree, kNoTransferFlags);
        WriteObjectToVector(*behaviour, &bytes, kNoTransferFlags);
    }
    DestroyObject(behaviour);
    DestroyObject(asset);
    if (!bound)
        throw Error(where + ": '" + className + "' is not a behaviour class of '" + assembly + "'");
}
// The runtime from the folder (once per process), then a script manager loading the engine assembly and
// the game's assemblies, installed in the manager slot as the player's is.
void StartScriptHost(std::string const& folder, std::vector<std::string> const& assemblies, bool mustStart)
{
    if (GetMonoManagerPtr() != nullptr)
        return;
    if (!mustStart && !IsMonoStarted() && GetScriptRuntimeStages().initializeFromMain == nullptr)
        return;
    char* resolved = realpath(folder.c_str(), nullptr);
    if (resolved == nullptr)
        throw Error("the assemblies' folder '" + folder + "': " + std::strerror(errno));
    std::string const absolute = resolved;
    free(resolved);
    // Every file is checked before the runtime starts, so a missing one is named
    std::vector<std::string> required = {kEngineAssemblyFileName, "KreloDomainLoad.exe"};
    required.insert(required.end(), assemblies.begin(), assemblies.end());
    for (std::string const& name : required)
    {
        if (!IsPlainFileName(name) || !IsFileCreated(AppendPathName(absolute, name)))
            throw Error("the assemblies' folder '" + folder + "' has no '" + name + "'");
    }
    if (!IsMonoStarted())
    {
        ScriptRuntimeStages const& stages = GetScriptRuntimeStages();
        char const* arguments[] = {""};
        if (stages.initializeFromMain == nullptr)
            throw Error("this program has no script runtime to start");
        if (!stages.initializeFromMain(absolute.c_str(), absolute.c_str(), 0, arguments))
            throw Error("the script runtime did not start from '" + folder + "'");
    }
    // This host only lays out fields: a script class's code stays in its image until something calls it
    SetScriptCodeLoadedAtLoad(false);
    MonoManager* manager = static_cast<MonoManager*>(Object::Produce(ClassID(MonoManager)));
    for (size_t i = 0; i < assemblies.size(); i++)
        manager->SetAssemblyName(static_cast<int>(i) + 2, assemblies[i], assemblies[i]);
    GetManagerContext().m_Managers[ManagerContext::kMonoManager] = manager;
    // The manager opens the game's assemblies relative to the current folder, as the player's does in its data folder
    std::string const previous = File::GetCurrentDirectory();
    File::SetCurrentDirectory(absolute);
    manager->AwakeFromLoad(kDidLoadFromDisk);
    File::SetCurrentDirectory(previous);
}
} // namespace

void LinkScriptClasses()
{
    SetScriptLayoutFunction(&LayOutScript);
    SetScriptHostStarter(&StartScriptHost);
    SetScriptClassChecker(&CheckScriptClass);
    // The registry with the script host's classes (again when EnsureEngineClasses built it before).
    EngineStart start;
    start.classes = {&RegisterMonoClasses};
    start.stage = kEngineStartRegistry;
    StartEngine(start);
}
} // namespace kdata
