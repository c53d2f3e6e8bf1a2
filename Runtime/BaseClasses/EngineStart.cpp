// StartEngine: the engine core's start-up steps in their one order.

#include "Runtime/BaseClasses/EngineStart.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TagManager.h"

#include <algorithm>

namespace
{
// The registrations the registry was built from: a call with none new leaves it as it is.
std::vector<EngineStartStep>& BuiltRegistrations()
{
    static std::vector<EngineStartStep> built;
    return built;
}

// How often the registry was built, and at which build the class initialisers last ran.
int gRegistryBuilds = 0;
int gInitializedBuild = 0;

// True when a registration is one the registry was not built from (or there is no registry yet).
bool RememberRegistrations(std::vector<EngineStartStep> const& classes)
{
    std::vector<EngineStartStep>& built = BuiltRegistrations();
    bool added = gRegistryBuilds == 0;
    for (EngineStartStep step : classes)
        if (std::find(built.begin(), built.end(), step) == built.end())
        {
            built.push_back(step);
            added = true;
        }
    return added;
}

// Class derivations and manager slots by class.
void BuildClassRegistry()
{
    Object::InitializeAllClasses();
    ManagerContext::InitializeClasses();
    gRegistryBuilds++;
}

// Message numbers and the default tags and layers, once: a later start keeps the tags a world added.
void NameWorldTables()
{
    static bool named = false;
    if (named)
        return;
    named = true;
    Krelo::InitializeMessageIdentifiers();
    RegisterDefaultTagsAndLayerMasks();
}
} // namespace

void StartEngine(EngineStart const& start)
{
    // The classes of every library the program uses, and its own.
    for (EngineStartStep registerClasses : start.classes)
        registerClasses();
    // The answers before any initialiser asks for them.
    for (EngineStartStep install : start.answers)
        install();
    // The registry from every class registered so far.
    if (RememberRegistrations(start.classes))
        BuildClassRegistry();
    if (start.stage >= kEngineStartWorld)
        NameWorldTables();
    if (start.stage >= kEngineStartInitialized)
        InitializeEngineClasses();
}

void InitializeEngineClasses()
{
    if (gInitializedBuild == gRegistryBuilds)
        return;
    gInitializedBuild = gRegistryBuilds;
    Object::CallInitializeClass();
    Krelo::InitializeMessageHandlers();
}
