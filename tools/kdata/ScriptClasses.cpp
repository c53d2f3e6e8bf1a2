// The script host's classes (MonoManager, MonoScript, MonoBehaviour) for the tool. Kept apart from
// EngineClasses.cpp so that only programs that call LinkScriptClasses link the script host in.

#include "tools/kdata/Kdata.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/TransferUtility.h"

void ForceInclude_MonoManager();
void ForceInclude_MonoScript();
void ForceInclude_MonoBehaviour();

namespace kdata
{
namespace
{
// A bound script asset and a behaviour with its managed instance (field initialisers and constructor
// run), laid out by the engine's transfer and dropped afterwards.
void LayOutScript(std::string const& className, std::string const& assembly, TypeTree& tree, std::vector<UInt8>& bytes,
                  std::string const& where)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || manager->GetAssemblyIndexFromIdentifier(assembly) < 0)
        throw Error(where + ": the assembly '" + assembly + "' is not loaded by the script host");
    MonoScript* asset = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript)));
    asset->Init("", className, assembly, false);
    asset->AwakeFromLoad(kDefaultAwakeFromLoad);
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
} // namespace

void LinkScriptClasses()
{
    SetScriptLayoutFunction(&LayOutScript);
    ForceInclude_MonoManager();
    ForceInclude_MonoScript();
    ForceInclude_MonoBehaviour();
}
} // namespace kdata
