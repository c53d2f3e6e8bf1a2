// RegisterBaseClasses: the explicit list of this library's classes (see ObjectDefines.h).

#include "Runtime/BaseClasses/BaseClassRegistration.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MasterServerInterface.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform.h"

// The list is kept by hand: a new base class must be added here, or this function will not enter
// it.
void RegisterBaseClasses()
{
    // A plain flag without a lock, so the first call must not overlap another one.
    static bool registered = false;
    if (registered)
        return;
    // Set before the registrations, so a call made while they run would return at once and enter
    // nothing twice.
    registered = true;
    // Object is entered first and directly, with its RegisterClass function and null for the last
    // two callbacks, while the classes below go through their own RegisterClassCallbacks.
    RegisterInitializeClassCallback(ClassID(Object), static_cast<RegisterClassCallback*>(&Object::RegisterClass),
                                    nullptr, nullptr);
    EditorExtension::RegisterClassCallbacks();
    Krelo::GameObject::RegisterClassCallbacks();
    Krelo::Component::RegisterClassCallbacks();
    Transform::RegisterClassCallbacks();
    GameManager::RegisterClassCallbacks();
    GlobalGameManager::RegisterClassCallbacks();
    LevelGameManager::RegisterClassCallbacks();
    MasterServerInterface::RegisterClassCallbacks();
    NotificationManager::RegisterClassCallbacks();
    TagManager::RegisterClassCallbacks();
    Behaviour::RegisterClassCallbacks();
    BaseBehaviourManager::RegisterClassCallbacks();
    BehaviourManager::RegisterClassCallbacks();
    FixedBehaviourManager::RegisterClassCallbacks();
    LateBehaviourManager::RegisterClassCallbacks();
    UpdateManager::RegisterClassCallbacks();
}
