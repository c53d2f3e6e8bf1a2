#include "SceneTestSupport.h"

#include "Runtime/BaseClasses/DelayedSet.h"
#include "Runtime/BaseClasses/ManagerContext.h"

#include <gtest/gtest.h>

using Krelo::GameObject;
using scene::Events;
using scene::NewGameObject;
using scene::Scoped;

namespace
{
template <class T> T* AddTicker(GameObject& gameObject, std::string const& label, int instanceID = 0)
{
    T* behaviour = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), instanceID));
    behaviour->label = label;
    gameObject.AddComponent(behaviour);
    return behaviour;
}

std::vector<int> Contents(delayed_set<int> const& set)
{
    return std::vector<int>(set.begin(), set.end());
}
} // namespace

TEST(DelayedSet, ChangesWaitForApplyAndRunInOrder)
{
    delayed_set<int> set;
    set.add_delayed(3);
    set.add_delayed(1);
    EXPECT_TRUE(set.empty());
    set.apply_delayed();
    EXPECT_EQ(Contents(set), (std::vector<int>{1, 3}));

    // Add of a present value and remove of an absent one change nothing; a remove then an add ends added.
    set.add_delayed(3);
    set.remove_delayed(7);
    set.remove_delayed(1);
    set.add_delayed(1);
    set.remove_delayed(3);
    EXPECT_EQ(Contents(set), (std::vector<int>{1, 3}));
    set.apply_delayed();
    EXPECT_EQ(Contents(set), std::vector<int>{1});
    set.apply_delayed();
    EXPECT_EQ(set.size(), 1u);
    EXPECT_EQ(set.count(1), 1u);
}

TEST(Behaviour, InItsManagerWhileEnabledAndActive)
{
    scene::ScopedBehaviourManagers managers;
    GameObject* gameObject = NewGameObject("Host");
    Scoped owner(gameObject);
    gameObject->Deactivate(Krelo::kDeactivateNormal);
    scene::AudioSource* behaviour = AddTicker<scene::AudioSource>(*gameObject, "A");
    EXPECT_TRUE(behaviour->GetEnabled());
    EXPECT_FALSE(behaviour->IsAddedToManager()) << "enabled on an inactive game object";

    Events().clear();
    managers.behaviours.Update();
    EXPECT_TRUE(Events().empty());

    gameObject->Activate();
    EXPECT_TRUE(behaviour->IsAddedToManager());
    managers.behaviours.Update();
    EXPECT_EQ(Events(), std::vector<std::string>{"update A"});

    // The same value again changes nothing, and queues no second addition.
    behaviour->SetEnabled(true);
    behaviour->SetEnabled(false);
    EXPECT_FALSE(behaviour->IsAddedToManager());
    EXPECT_EQ(behaviour->GetObjectFlags() & kObjectDirtyMark, kObjectDirtyMark);
    Events().clear();
    managers.behaviours.Update();
    EXPECT_TRUE(Events().empty());

    // Disabled and enabled again within one frame: in the set and called.
    behaviour->SetEnabled(true);
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(true);
    managers.behaviours.Update();
    EXPECT_EQ(Events(), std::vector<std::string>{"update A"});

    gameObject->Deactivate(Krelo::kDeactivateNormal);
    EXPECT_FALSE(behaviour->IsAddedToManager());
    Events().clear();
    managers.behaviours.Update();
    EXPECT_TRUE(Events().empty());
}

TEST(Behaviour, ChangesDuringAWalkTakeEffectAtTheNextUpdate)
{
    scene::ScopedBehaviourManagers managers;
    GameObject* gameObject = NewGameObject("Host");
    Scoped owner(gameObject);
    scene::AudioSource* first = AddTicker<scene::AudioSource>(*gameObject, "first");
    scene::AudioSource* second = AddTicker<scene::AudioSource>(*gameObject, "second");
    scene::AudioSource* sibling = AddTicker<scene::AudioSource>(*gameObject, "sibling");
    sibling->SetEnabled(false);
    // Members are walked by instance ID: the one made last comes first (sibling, second, first). second
    // disables first, which is skipped for the rest of this walk, and enables sibling, which joins at the
    // next update.
    second->onUpdate = [&] {
        first->SetEnabled(false);
        sibling->SetEnabled(true);
    };
    Events().clear();
    managers.behaviours.Update();
    EXPECT_EQ(Events(), std::vector<std::string>{"update second"});

    Events().clear();
    managers.behaviours.Update();
    EXPECT_EQ(Events(), (std::vector<std::string>{"update sibling", "update second"}));

    // A behaviour that disables itself is not called again.
    second->onUpdate = [&] { second->SetEnabled(false); };
    first->SetEnabled(true);
    Events().clear();
    managers.behaviours.Update();
    managers.behaviours.Update();
    EXPECT_EQ(Events(), (std::vector<std::string>{"update sibling", "update second", "update first",
                                                  "update sibling", "update first"}));
}

TEST(Behaviour, WalkOrderIsAscendingInstanceIDAndDestroyedMembersAreSkipped)
{
    scene::ScopedBehaviourManagers managers;
    GameObject* gameObject = NewGameObject("Host");
    Scoped owner(gameObject);
    scene::AudioSource* loaded = AddTicker<scene::AudioSource>(*gameObject, "14", 14);
    scene::AudioSource* older = AddTicker<scene::AudioSource>(*gameObject, "older");
    scene::AudioSource* newer = AddTicker<scene::AudioSource>(*gameObject, "newer");
    ASSERT_EQ(loaded->GetInstanceID(), 14);
    ASSERT_LT(newer->GetInstanceID(), older->GetInstanceID());

    Events().clear();
    managers.behaviours.Update();
    EXPECT_EQ(Events(), (std::vector<std::string>{"update newer", "update older", "update 14"}));

    // Destroyed without leaving the manager: skipped without a message.
    gameObject->RemoveComponent(older);
    older->onUpdate = nullptr;
    older->SetEnabled(false);
    older->SetEnabled(true);
    int olderID = older->GetInstanceID();
    managers.behaviours.AddBehaviour(PPtr<Behaviour>(olderID));
    DestroyObject(older);
    LogCapture log;
    Events().clear();
    managers.behaviours.Update();
    EXPECT_EQ(Events(), (std::vector<std::string>{"update newer", "update 14"}));
    EXPECT_TRUE(log.Entries().empty());
}

// The walk goes over the members it took at its start: one destroyed by an earlier member is skipped,
// one that leaves and comes back is still called, and an object made again under a destroyed member's
// instance ID is called in its place, as resolving each member's ID during the walk does.
TEST(Behaviour, MembersDestroyedOrMadeAgainDuringAWalk)
{
    scene::ScopedBehaviourManagers managers;
    GameObject* gameObject = NewGameObject("Host");
    Scoped owner(gameObject);
    AddTicker<scene::AudioSource>(*gameObject, "last");
    scene::AudioSource* middle = AddTicker<scene::AudioSource>(*gameObject, "middle");
    scene::AudioSource* first = AddTicker<scene::AudioSource>(*gameObject, "first");
    scene::AudioSource* destroyed = AddTicker<scene::AudioSource>(*gameObject, "destroyed", 90001);
    scene::AudioSource* remade = AddTicker<scene::AudioSource>(*gameObject, "remade", 90000);
    Events().clear();
    managers.behaviours.Update();
    ASSERT_EQ(Events(), (std::vector<std::string>{"update first", "update middle", "update last", "update remade",
                                                  "update destroyed"}));

    first->onUpdate = [&] {
        // Destroyed without leaving the manager, and destroyed after leaving it
        gameObject->RemoveComponent(destroyed);
        DestroyObject(destroyed);
        int const remadeID = remade->GetInstanceID();
        gameObject->RemoveComponent(remade);
        remade->SetEnabled(false);
        DestroyObject(remade);
        // Leaves and comes back
        middle->SetEnabled(false);
        middle->SetEnabled(true);
        // Made again under the ID of a destroyed member
        AddTicker<scene::AudioSource>(*gameObject, "made again", remadeID);
    };
    Events().clear();
    managers.behaviours.Update();
    EXPECT_EQ(Events(), (std::vector<std::string>{"update first", "update middle", "update last", "update made again"}));

    // The next walk: the destroyed ones are gone for good.
    first->onUpdate = nullptr;
    Events().clear();
    managers.behaviours.Update();
    EXPECT_EQ(Events(), (std::vector<std::string>{"update first", "update middle", "update last", "update made again"}));
}

TEST(Behaviour, EachManagerCallsItsOwnOperation)
{
    scene::ScopedBehaviourManagers managers;
    GameObject* gameObject = NewGameObject("Host");
    Scoped owner(gameObject);
    AddTicker<scene::Light>(*gameObject, "L");

    struct Case
    {
        BaseBehaviourManager* manager;
        char const* event;
    };
    Case const cases[] = {{&managers.behaviours, "update L"},
                          {&managers.fixed, "fixed L"},
                          {&managers.late, "late L"},
                          {&managers.update, "update L"}};
    for (Case const& c : cases)
    {
        Events().clear();
        c.manager->Update();
        EXPECT_EQ(Events(), std::vector<std::string>{c.event});
    }
    EXPECT_EQ(GetBehaviourManager(), &managers.behaviours);
    EXPECT_EQ(GetUpdateManager(), &managers.update);
}
