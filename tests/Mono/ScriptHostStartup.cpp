// Engine start-up without graphics and one script host for the process (tests and fuzzing).

#include "tests/Mono/ScriptHostStartup.h"

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Export/Bindings/ScriptBindings.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/ScriptHost.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/File.h"
#include "tools/kdata/Kdata.h"

namespace
{
Object* Install(int slot, int classID)
{
    Object* manager = Object::Produce(classID);
    GetManagerContext().m_Managers[slot] = manager;
    return manager;
}
} // namespace

bool StartTestScriptHost(char const* dataFolder, char const* assembly)
{
    // Engine start-up without graphics, the script host's classes with the tool's and the runtime's answers
    kdata::LinkScriptClasses();
    StartEngine(EngineStart{{&kdata::RegisterWrittenClasses}, {&InstallScriptRuntime}});
    File::SetCurrentDirectory(dataFolder);

    // The runtime, through the player's stage
    char const* arguments[] = {""};
    if (!GetScriptRuntimeStages().initializeFromMain(dataFolder, dataFolder, 0, arguments))
        return false;

    // The managers a player has, then the assemblies
    Install(ManagerContext::kTimeManager, ClassID(TimeManager));
    Install(ManagerContext::kDelayedCallManager, ClassID(DelayedCallManager));
    Install(ManagerContext::kBehaviourManager, ClassID(BehaviourManager));
    Install(ManagerContext::kFixedBehaviourManager, ClassID(FixedBehaviourManager));
    Install(ManagerContext::kLateBehaviourManager, ClassID(LateBehaviourManager));
    Object* physics = Install(ManagerContext::kPhysicsManager, ClassID(PhysicsManager));
    physics->Reset();
    physics->AwakeFromLoad(kDefaultAwakeFromLoad);
    MonoManager* manager = static_cast<MonoManager*>(Install(ManagerContext::kMonoManager, ClassID(MonoManager)));
    manager->SetAssemblyName(2, assembly, assembly);
    manager->AwakeFromLoad(kDidLoadFromDisk);
    return true;
}
