/*
 * Holds the single manager context and the world-playing flag, both as file-level state behind
 * plain functions. InitializeClasses fills only the class IDs; the manager pointers are written
 * through the reference from GetManagerContext and read back by slot, with null for a slot outside
 * the range.
 */
#include "Runtime/BaseClasses/ManagerContext.h"

#include "Runtime/BaseClasses/Object.h"

namespace
{
// Zero-initialised before any static initialiser runs: all slots empty.
ManagerContext gContext;
bool gIsWorldPlaying = true;

// Must stay in the order of the Slot enum, since the index is the slot: kTimeManager is 7 and
// "TimeManager" stands at index 7. A slot added without a name here would leave a null pointer at
// the end.
char const* const kSlotClassNames[ManagerContext::kManagerCount] = {
    "PlayerSettings",     "InputManager",          "TagManager",          "AudioManager",
    "ScriptMapper",       "MonoManager",           "RenderManager",       "TimeManager",
    "AnimationManager",   "DelayedCallManager",    "PhysicsManager",      "BuildSettings",
    "NotificationManager", "QualitySettings",      "ResourceManager",     "NetworkManager",
    "MasterServerInterface", "Scene",              "BehaviourManager",    "FixedBehaviourManager",
    "LateBehaviourManager", "UpdateManager",       "PipelineManager",     "RenderSettings",
    "HaloManager",        "LightmapSettings"};
} // namespace

void ManagerContext::InitializeClasses()
{
    for (int i = 0; i < kManagerCount; ++i)
        gContext.m_ManagerClassIDs[i] = -1;
    for (int i = 0; i < kManagerCount; ++i)
        gContext.m_ManagerClassIDs[i] = Object::StringToClassID(kSlotClassNames[i]);
}

ManagerContext& GetManagerContext()
{
    return gContext;
}

Object* GetManagerFromContext(int slot)
{
    if (slot < 0 || slot >= ManagerContext::kManagerCount)
        return nullptr;
    return gContext.m_Managers[slot];
}

Object* GetManagerPtrFromContext(int slot)
{
    return GetManagerFromContext(slot);
}

bool IsWorldPlaying()
{
    return gIsWorldPlaying;
}

void SetIsWorldPlaying(bool playing)
{
    gIsWorldPlaying = playing;
}
