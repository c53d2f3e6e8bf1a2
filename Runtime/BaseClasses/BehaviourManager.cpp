#include "Runtime/BaseClasses/BehaviourManager.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ManagerContext.h"

BaseBehaviourManager::BaseBehaviourManager(ObjectCreationMode mode) : Super(mode) {}
BaseBehaviourManager::~BaseBehaviourManager() {}

void BaseBehaviourManager::CommonUpdate(void (Behaviour::*operation)())
{
    m_Behaviours.apply_delayed();
    // Changes requested during the walk only queue, so the iterators stay valid.
    for (Behaviours::const_iterator it = m_Behaviours.begin(); it != m_Behaviours.end(); ++it)
    {
        Behaviour* behaviour = *it;
        if (behaviour != nullptr && behaviour->IsAddedToManager())
            (behaviour->*operation)();
    }
}

BehaviourManager::BehaviourManager(ObjectCreationMode mode) : Super(mode) {}
FixedBehaviourManager::FixedBehaviourManager(ObjectCreationMode mode) : Super(mode) {}
LateBehaviourManager::LateBehaviourManager(ObjectCreationMode mode) : Super(mode) {}
UpdateManager::UpdateManager(ObjectCreationMode mode) : Super(mode) {}

void BehaviourManager::Update()
{
    CommonUpdate(&Behaviour::Update);
}

void FixedBehaviourManager::Update()
{
    CommonUpdate(&Behaviour::FixedUpdate);
}

void LateBehaviourManager::Update()
{
    CommonUpdate(&Behaviour::LateUpdate);
}

void UpdateManager::Update()
{
    CommonUpdate(&Behaviour::Update);
}

DEFINE_MANAGER_ACCESSOR(GetBehaviourManager, BehaviourManager, ManagerContext::kBehaviourManager)
DEFINE_MANAGER_ACCESSOR(GetFixedBehaviourManager, FixedBehaviourManager, ManagerContext::kFixedBehaviourManager)
DEFINE_MANAGER_ACCESSOR(GetLateBehaviourManager, LateBehaviourManager, ManagerContext::kLateBehaviourManager)
DEFINE_MANAGER_ACCESSOR(GetUpdateManager, UpdateManager, ManagerContext::kUpdateManager)

IMPLEMENT_CLASS(BaseBehaviourManager)
IMPLEMENT_CLASS(BehaviourManager)
IMPLEMENT_CLASS(FixedBehaviourManager)
IMPLEMENT_CLASS(LateBehaviourManager)
IMPLEMENT_CLASS(UpdateManager)
