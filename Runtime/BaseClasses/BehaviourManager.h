#pragma once

// The four per-scene update lists. Each holds its members ordered by instance ID and applies additions
// and removals only at the start of its next update, so members may join or leave while it walks them.
// The walk goes over a flat copy of the members' addresses, taken when the set changes: a member
// destroyed meanwhile is taken out of the copy by its destructor, and one added again during the walk
// (under the same instance ID) is put back, so the walk sees what resolving each member would.

#include "Runtime/BaseClasses/DelayedSet.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <vector>

class Behaviour;

class BaseBehaviourManager : public LevelGameManager
{
public:
    REGISTER_DERIVED_ABSTRACT_CLASS(BaseBehaviourManager, LevelGameManager)

    typedef delayed_set<PPtr<Behaviour>> Behaviours;

    explicit BaseBehaviourManager(ObjectCreationMode mode);
    virtual ~BaseBehaviourManager() override;

    // Applies the pending changes, then calls each member's operation of this manager.
    virtual void Update() = 0;

    // Queued until the next update; adding twice keeps one entry, removing an absent member does nothing.
    void AddBehaviour(PPtr<Behaviour> const& behaviour);
    void RemoveBehaviour(PPtr<Behaviour> const& behaviour)
    {
        m_Behaviours.remove_delayed(behaviour);
        m_Changed = true;
    }

    // A behaviour's destructor: no manager's walk reaches it any more.
    static void ForgetDestroyed(Behaviour const& behaviour);

protected:
    // Members that no longer resolve, or that have left since the walk began, are skipped.
    void CommonUpdate(void (Behaviour::*operation)());

private:
    struct Member
    {
        SInt32 instanceID;
        Behaviour* behaviour;
    };
    // The walk's entry of an instance ID, or null.
    Member* FindMember(SInt32 instanceID);

    Behaviours m_Behaviours;
    // The set's members in its order with their addresses (null: no longer resolves), and whether the set
    // may have changed since they were taken.
    std::vector<Member> m_Members;
    bool m_Changed = false;
};

// Every frame, after the queued GUI events: Update.
class BehaviourManager : public BaseBehaviourManager
{
public:
    REGISTER_DERIVED_CLASS(BehaviourManager, BaseBehaviourManager)
    explicit BehaviourManager(ObjectCreationMode mode);
    virtual ~BehaviourManager() override {}
    virtual void Update() override;
};

// Every fixed step: FixedUpdate.
class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    REGISTER_DERIVED_CLASS(FixedBehaviourManager, BaseBehaviourManager)
    explicit FixedBehaviourManager(ObjectCreationMode mode);
    virtual ~FixedBehaviourManager() override {}
    virtual void Update() override;
};

// Every frame, after animation: LateUpdate.
class LateBehaviourManager : public BaseBehaviourManager
{
public:
    REGISTER_DERIVED_CLASS(LateBehaviourManager, BaseBehaviourManager)
    explicit LateBehaviourManager(ObjectCreationMode mode);
    virtual ~LateBehaviourManager() override {}
    virtual void Update() override;
};

// Every frame, after the renderers and skinned meshes: Update.
class UpdateManager : public BaseBehaviourManager
{
public:
    REGISTER_DERIVED_CLASS(UpdateManager, BaseBehaviourManager)
    explicit UpdateManager(ObjectCreationMode mode);
    virtual ~UpdateManager() override {}
    virtual void Update() override;
};
