#pragma once

// The manager context: 26 fixed slots holding the engine's managers. Slots 0 to 16 hold the global
// managers (loaded from the main data file), 17 to 25 the per-scene managers.

class Object;

struct ManagerContext
{
    enum Slot
    {
        kPlayerSettings = 0,
        kInputManager,
        kTagManager,
        kAudioManager,
        kScriptMapper,
        kMonoManager,
        kRenderManager,
        kTimeManager,
        kAnimationManager,
        kDelayedCallManager,
        kPhysicsManager,
        kBuildSettings,
        kNotificationManager,
        kQualitySettings,
        kResourceManager,
        kNetworkManager,
        kMasterServerInterface,
        kGlobalManagerCount,
        kScene = kGlobalManagerCount,
        kBehaviourManager,
        kFixedBehaviourManager,
        kLateBehaviourManager,
        kUpdateManager,
        kPipelineManager,
        kRenderSettings,
        kHaloManager,
        kLightmapSettings,
        kManagerCount
    };

    Object* m_Managers[kManagerCount];
    // The class each slot holds; -1 when that class is not registered.
    int m_ManagerClassIDs[kManagerCount];

    // Sets each slot's class ID from the class name of its slot (-1 for unregistered names).
    static void InitializeClasses();
};

ManagerContext& GetManagerContext();
// The manager in a slot; null when the slot is empty or out of range. The Ptr form is for places where an
// empty slot is expected (destructors running after the manager is gone); both are the same.
Object* GetManagerFromContext(int slot);
Object* GetManagerPtrFromContext(int slot);

// Always true: the world plays from start-up on.
bool IsWorldPlaying();
// Nothing in the player clears it; tests of the not-playing paths do.
void SetIsWorldPlaying(bool playing);

// Accessors of the slots. Each is defined in its manager's class file with DEFINE_MANAGER_ACCESSOR, since
// the cast needs the complete class.
class PlayerSettings;
class InputManager;
class AudioManager;
class ScriptMapper;
class MonoManager;
class RenderManager;
class TimeManager;
class AnimationManager;
class DelayedCallManager;
class PhysicsManager;
class BuildSettings;
class NotificationManager;
class QualitySettings;
class ResourceManager;
class MasterServerInterface;
class BehaviourManager;
class FixedBehaviourManager;
class LateBehaviourManager;
class UpdateManager;
class RenderSettings;
class HaloManager;
class LightmapSettings;
namespace Krelo
{
class Scene;
Scene* GetScene();
} // namespace Krelo

PlayerSettings* GetPlayerSettings();
InputManager* GetInputManager();
AudioManager* GetAudioManager();
ScriptMapper* GetScriptMapper();
ScriptMapper* GetScriptMapperPtr();
MonoManager* GetMonoManager();
MonoManager* GetMonoManagerPtr();
RenderManager* GetRenderManager();
TimeManager* GetTimeManager();
AnimationManager* GetAnimationManager();
DelayedCallManager* GetDelayedCallManager();
PhysicsManager* GetPhysicsManager();
BuildSettings* GetBuildSettings();
NotificationManager* GetNotificationManager();
QualitySettings* GetQualitySettings();
ResourceManager* GetResourceManager();
MasterServerInterface* GetMasterServerInterface();
BehaviourManager* GetBehaviourManager();
FixedBehaviourManager* GetFixedBehaviourManager();
LateBehaviourManager* GetLateBehaviourManager();
UpdateManager* GetUpdateManager();
RenderSettings* GetRenderSettings();
HaloManager* GetHaloManager();
LightmapSettings* GetLightmapSettings();

// DEFINE_MANAGER_ACCESSOR(GetTimeManager, TimeManager, ManagerContext::kTimeManager)
#define DEFINE_MANAGER_ACCESSOR(accessor, type, slot) \
    type* accessor() { return static_cast<type*>(GetManagerFromContext(slot)); }
