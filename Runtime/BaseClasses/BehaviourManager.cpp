/*
 * Calls one per-frame callback on each registered behaviour. Joining and leaving go into a queue
 * and set m_Changed; CommonUpdate applies the queue, rebuilds the flat member list from the set
 * and walks it. Destructors reach those lists through ForgetDestroyed, which needs every live
 * manager to be in LiveManagers.
 */
#include "Runtime/BaseClasses/BehaviourManager.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ManagerContext.h"

#include <algorithm>

namespace
{
// Every manager alive, for the behaviours' destructors. Never destroyed: behaviours may outlive the
// managers' static users.
std::vector<BaseBehaviourManager*>& LiveManagers()
{
    static std::vector<BaseBehaviourManager*>* const managers = new std::vector<BaseBehaviourManager*>;
    return *managers;
}
} // namespace

BaseBehaviourManager::BaseBehaviourManager(ObjectCreationMode mode) : Super(mode)
{
    LiveManagers().push_back(this);
}

// Without this removal, ForgetDestroyed would later search a freed manager.
BaseBehaviourManager::~BaseBehaviourManager()
{
    std::vector<BaseBehaviourManager*>& managers = LiveManagers();
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

// Binary search, valid because m_Members is copied from the set in ascending instance ID order.
// With IDs 4, 10 and 12, a search for 11 stops at 12 and gives null. The pointer holds only until
// the next rebuild of m_Members.
BaseBehaviourManager::Member* BaseBehaviourManager::FindMember(SInt32 instanceID)
{
    std::vector<Member>::iterator found = std::lower_bound(
        m_Members.begin(), m_Members.end(), instanceID, [](Member const& member, SInt32 id) { return member.instanceID < id; });
    return found != m_Members.end() && found->instanceID == instanceID ? &*found : nullptr;
}

// A behaviour that is new to the list gets its first call in the next update, even when it is
// added during a walk.
void BaseBehaviourManager::AddBehaviour(PPtr<Behaviour> const& behaviour)
{
    m_Behaviours.add_delayed(behaviour);
    m_Changed = true;
    // Back in this walk when it is still a member (it left and came back, or its object was made again)
    if (Member* member = FindMember(behaviour.GetInstanceID()))
        member->behaviour = behaviour;
}

// Searches all managers, as a behaviour may have joined several. The address is compared as well
// as the ID, so an entry that already points to a new object under the same ID is kept.
void BaseBehaviourManager::ForgetDestroyed(Behaviour const& behaviour)
{
    for (BaseBehaviourManager* manager : LiveManagers())
        if (Member* member = manager->FindMember(behaviour.GetInstanceID()))
            if (member->behaviour == &behaviour)
                member->behaviour = nullptr;
}

void BaseBehaviourManager::CommonUpdate(void (Behaviour::*operation)())
{
    // The pending changes, then the members' addresses in the set's order
    if (m_Changed)
    {
        m_Behaviours.apply_delayed();
        // Cleared before the walk, so a request made by a callback sets it again and the next
        // update rebuilds the list.
        m_Changed = false;
        m_Members.clear();
        for (Behaviours::const_iterator it = m_Behaviours.begin(); it != m_Behaviours.end(); ++it)
            m_Members.push_back(Member{it->GetInstanceID(), *it});
    }
    // Changes requested during the walk only queue; destroyed members drop out of the copy.
    for (size_t i = 0; i < m_Members.size(); ++i)
    {
        // Read at its turn, since an earlier callback may have destroyed this member and nulled
        // its entry.
        Behaviour* behaviour = m_Members[i].behaviour;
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

// Uses the same callback as BehaviourManager; a behaviour registered with both is called by each.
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
