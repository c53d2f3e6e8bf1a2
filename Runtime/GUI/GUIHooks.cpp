// The GUI's hooks into the player loop, the script host and input processing.

#include "Runtime/GUI/GUIHooks.h"

#include "Runtime/GUI/GUIManager.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Misc/SubsystemHooks.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
// The checked cast gives null for an object of another type, and the hooks hand that null on to
// the manager.
MonoBehaviour* AsBehaviour(Object& object)
{
    return dynamic_cast<MonoBehaviour*>(&object);
}
} // namespace

// Each lambda fetches the manager when called, so installing the hooks does not itself create it.
void InstallGUIHooks()
{
    SubsystemHooks& loop = GetSubsystemHooks();
    loop.guiSendQueuedEvents = [] { GetGUIManager().SendQueuedEvents(); };
    loop.guiRepaint = [] { GetGUIManager().Repaint(); };
    // Adding or removing only records the change; the next delivery applies it before walking the
    // scripts.
    loop.guiAddScript = [](Object& behaviour) { GetGUIManager().AddGUIScript(AsBehaviour(behaviour)); };
    loop.guiRemoveScript = [](Object& behaviour) { GetGUIManager().RemoveGUIScript(AsBehaviour(behaviour)); };
    loop.textMeshGarbageCollect = &TextMeshGenerator2::GarbageCollect;
    loop.textMeshFlush = &TextMeshGenerator2::Flush;
    SetInputEventQueueFunction([](InputEvent const& event) { GetGUIManager().QueueEvent(event); });
}

// Clears each entry InstallGUIHooks sets, so the two must change together; the manager keeps its
// scripts and queued events.
void UninstallGUIHooks()
{
    SubsystemHooks& loop = GetSubsystemHooks();
    loop.guiSendQueuedEvents = nullptr;
    loop.guiRepaint = nullptr;
    loop.guiAddScript = nullptr;
    loop.guiRemoveScript = nullptr;
    loop.textMeshGarbageCollect = nullptr;
    loop.textMeshFlush = nullptr;
    SetInputEventQueueFunction(nullptr);
}
