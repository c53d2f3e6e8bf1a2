/*
 * Tests the life of a game object: its place in the active lists, how activation, messages and
 * destruction reach its components, and how bad entries in its component list are dropped.
 * Recorder components write what happens to them, with their label, into the shared Events() log,
 * and the tests compare that log as an ordered list. Setting up a game object writes to the log
 * too, so it is cleared just before the step under test. Objects a test does not destroy itself
 * are handed to a Scoped owner.
 */
#include "SceneTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

using Krelo::Component;
using Krelo::GameObject;
using scene::AddNew;
using scene::Events;
using scene::NewGameObject;
using scene::Scoped;

namespace
{
// Makes a component that logs under the given label. The label is set before AddComponent because
// adding already logs an event, such as "activate D".
scene::TextMesh* AddRecorder(GameObject& gameObject, std::string const& label)
{
    scene::TextMesh* recorder = static_cast<scene::TextMesh*>(Object::Produce(ClassID(TextMesh)));
    recorder->label = label;
    gameObject.AddComponent(recorder);
    return recorder;
}

// Membership is decided by the address of the game object's own list node, not by comparing
// values, so two game objects with the same name are never mixed up.
bool InList(List& list, GameObject& gameObject)
{
    for (List::iterator it = list.begin(); it != list.end(); ++it)
    {
        if (&*it == &gameObject.GetActiveGONode())
            return true;
    }
    return false;
}

bool IsLastOf(List& list, GameObject& gameObject)
{
    // The empty test comes first because an empty list has no last node to compare.
    return !list.empty() && &list.back() == &gameObject.GetActiveGONode();
}
} // namespace

TEST(GameObject, NewGameObjectIsActiveUntaggedAndEmpty)
{
    GameObject* gameObject = NewGameObject("New");
    Scoped owner(gameObject);
    EXPECT_TRUE(gameObject->IsActive());
    EXPECT_EQ(gameObject->GetComponentCount(), 0);
    EXPECT_EQ(gameObject->GetTag(), 0u);
    EXPECT_EQ(gameObject->GetLayer(), static_cast<UInt32>(kDefaultLayer));
    EXPECT_EQ(gameObject->GetName(), "New");
    Krelo::GameObjectList& lists = Krelo::GetGameObjectManager();
    // An active game object is in one of two lists: the first for tagged ones, the second for
    // those with tag 0. A new one joins the end of the second.
    EXPECT_TRUE(IsLastOf(lists.second, *gameObject));
    EXPECT_FALSE(InList(lists.first, *gameObject));
}

TEST(GameObject, LayerOutOfRangeIsRefused)
{
    GameObject* gameObject = NewGameObject("Layered");
    Scoped owner(gameObject);
    AddRecorder(*gameObject, "A");
    gameObject->SetLayer(4);
    // The values just outside both ends: valid layers run from 0 to 31.
    for (int layer : {32, -1})
    {
        // A new capture for each value, so the expected count is 1 each time rather than 2 on the
        // second round.
        LogCapture log;
        Events().clear();
        gameObject->SetLayer(layer);
        EXPECT_EQ(log.Count("A game object can only be in one layer. The layer needs to be in the range [0...32]"), 1)
            << layer;
        // A refused value leaves the earlier layer 4 in place and tells no component.
        EXPECT_EQ(gameObject->GetLayer(), 4u);
        EXPECT_TRUE(Events().empty());
    }
    Events().clear();
    gameObject->SetLayer(31);
    EXPECT_EQ(gameObject->GetLayer(), 31u);
    EXPECT_EQ(Events(), std::vector<std::string>{"layers A"});
}

TEST(GameObject, TagMovesBetweenActiveLists)
{
    GameObject* first = NewGameObject("First");
    GameObject* second = NewGameObject("Second");
    Scoped owners[] = {Scoped(first), Scoped(second)};
    Krelo::GameObjectList& lists = Krelo::GetGameObjectManager();

    AddRecorder(*second, "S");
    first->SetTag(5);
    Events().clear();
    second->SetTag(5);
    // A tag change reaches the components as the same event as a layer change.
    EXPECT_EQ(Events(), std::vector<std::string>{"layers S"});
    EXPECT_TRUE(IsLastOf(lists.first, *second));
    EXPECT_TRUE(InList(lists.first, *first));
    EXPECT_FALSE(InList(lists.second, *second));

    // Re-entering the tagged list puts a game object at its end.
    first->SetTag(6);
    // Both 5 and 6 are tags of the first list, yet the change still takes the game object out and
    // puts it back, now behind the second one.
    EXPECT_TRUE(IsLastOf(lists.first, *first));

    second->SetTag(0);
    EXPECT_TRUE(IsLastOf(lists.second, *second));
    EXPECT_FALSE(InList(lists.first, *second));

    first->Deactivate(Krelo::kDeactivateNormal);
    // An inactive game object is in neither list, but it keeps its tag 6, which is why Activate
    // puts it back into the tagged list.
    EXPECT_FALSE(InList(lists.first, *first));
    EXPECT_FALSE(InList(lists.second, *first));
    first->Activate();
    EXPECT_TRUE(IsLastOf(lists.first, *first));

    // The tag keeps 16 bits.
    first->SetTag(0x10007);
    // 0x10007 is 65543; without the bit above the low 16, 7 is left.
    EXPECT_EQ(first->GetTag(), 7u);
}

TEST(GameObject, ActivationCascadesToComponents)
{
    GameObject* gameObject = NewGameObject("Cascade");
    Scoped owner(gameObject);
    gameObject->Deactivate(Krelo::kDeactivateNormal);

    Events().clear();
    scene::TextMesh* a = AddRecorder(*gameObject, "A");
    EXPECT_EQ(Events(), std::vector<std::string>{"awake A"}) << "added to an inactive game object";

    // A component added by an Activate is activated in the same pass.
    bool added = false;
    // Runs when A hears that a component was added, here B, and adds C from inside that call.
    // Adding C is announced to A as well, so without the flag the callback would add components
    // without end.
    a->onAdd = [&] {
        if (!added)
        {
            added = true;
            AddRecorder(*gameObject, "C");
        }
    };
    AddRecorder(*gameObject, "B");
    // The callback is removed before Activate, so the pass below walks a list that is already
    // complete: A, B, C in the order they were added.
    a->onAdd = nullptr;
    Events().clear();
    gameObject->Activate();
    EXPECT_EQ(Events(), (std::vector<std::string>{"activate A", "activate B", "activate C"}));

    Events().clear();
    gameObject->Activate();
    // Activating an active game object does nothing, so its components are not activated twice.
    EXPECT_TRUE(Events().empty());

    gameObject->Deactivate(Krelo::kDeactivateNormal);
    gameObject->Deactivate(Krelo::kDeactivateNormal);
    // The log was empty before the two Deactivate calls, so three events prove that the second
    // call did nothing. Deactivation goes first to last, the reverse of destruction.
    EXPECT_EQ(Events(), (std::vector<std::string>{"deactivate A", "deactivate B", "deactivate C"}));
    EXPECT_FALSE(a->IsActive());

    // Added to an active game object: activated, not awoken.
    gameObject->Activate();
    Events().clear();
    AddRecorder(*gameObject, "D");
    EXPECT_EQ(Events(), std::vector<std::string>{"activate D"});
}

TEST(GameObject, DestructionDeactivatesAndDestroysLastToFirst)
{
    GameObject* gameObject = NewGameObject("Doomed");
    scene::TextMesh* a = AddRecorder(*gameObject, "A");
    AddRecorder(*gameObject, "B");
    AddRecorder(*gameObject, "C");
    // The ID is kept because the pointer must not be used once the game object has destroyed its
    // components; the lookup by ID below shows that the component is gone.
    int id = a->GetInstanceID();
    Events().clear();
    DestroyObject(gameObject);
    // Each component is deactivated right before its own destruction, so C is already gone when B
    // is deactivated.
    EXPECT_EQ(Events(), (std::vector<std::string>{"deactivate C", "destroy C", "deactivate B", "destroy B",
                                                  "deactivate A", "destroy A"}));
    EXPECT_EQ(Object::IDToPointer(id), nullptr);

    // An inactive game object's components are destroyed without deactivation.
    GameObject* sleeping = NewGameObject("Sleeping");
    AddRecorder(*sleeping, "Z");
    sleeping->Deactivate(Krelo::kDeactivateNormal);
    Events().clear();
    DestroyObject(sleeping);
    EXPECT_EQ(Events(), std::vector<std::string>{"destroy Z"});
}

TEST(GameObject, QueryFindsFirstDerivedComponent)
{
    GameObject* gameObject = NewGameObject("Query");
    Scoped owner(gameObject);
    Transform* transform = AddNew<Transform>(*gameObject);
    scene::MeshRenderer* renderer = AddNew<scene::MeshRenderer>(*gameObject);
    scene::MeshRenderer* second = AddNew<scene::MeshRenderer>(*gameObject);

    // A lookup matches derived classes and takes the first match in list order, so the renderer at
    // index 1 hides the one at index 2.
    EXPECT_EQ(gameObject->QueryComponentImplementation(ClassID(Renderer)), renderer);
    EXPECT_EQ(gameObject->QueryComponentImplementation(ClassID(MeshRenderer)), renderer);
    // Everything in the list derives from Component, so this lookup answers the first entry, the
    // transform.
    EXPECT_EQ(gameObject->QueryComponentImplementation(ClassID(Component)), transform);
    EXPECT_EQ(gameObject->QueryComponent<Transform>(), transform);
    EXPECT_EQ(gameObject->QueryComponentImplementation(ClassID(Rigidbody)), nullptr);
    EXPECT_EQ(gameObject->QueryComponentImplementation(ClassID(MeshFilter)), nullptr);
    EXPECT_EQ(gameObject->CountDerivedComponents(ClassID(Renderer)), 2);
    // The transform and the two renderers; the count includes classes derived from the one asked
    // for.
    EXPECT_EQ(gameObject->CountDerivedComponents(ClassID(Component)), 3);
    EXPECT_EQ(gameObject->GetComponentAtIndex(2), second);
    // Valid indices here are 0 to 2; one outside them answers null at either end.
    EXPECT_EQ(gameObject->GetComponentAtIndex(3), nullptr);
    EXPECT_EQ(gameObject->GetComponentAtIndex(-1), nullptr);
    // A component passes lookups on to its game object, so it can find its siblings, and it
    // answers the game object's name as its own.
    EXPECT_EQ(renderer->QueryComponent<Transform>(), transform);
    EXPECT_EQ(renderer->GetName(), "Query");
}

TEST(GameObject, MessagesReachOnlyComponentsThatTakeThem)
{
    GameObject* gameObject = NewGameObject("Messages");
    Scoped owner(gameObject);
    scene::TextMesh* a = AddRecorder(*gameObject, "A");
    scene::WorldParticleCollider* silent = AddNew<scene::WorldParticleCollider>(*gameObject);
    scene::TextMesh* b = AddRecorder(*gameObject, "B");

    // Added components are announced to those already there (and to themselves).
    EXPECT_EQ(a->added, (std::vector<Component*>{a, silent, b}));
    EXPECT_EQ(b->added, std::vector<Component*>{b});

    MessageData data;
    data.SetData(11);
    gameObject->SendMessageAny(kTransformChanged, data);
    EXPECT_EQ(a->masks, std::vector<int>{11});
    EXPECT_EQ(b->masks, std::vector<int>{11});
    EXPECT_TRUE(gameObject->WillHandleMessage(kTransformChanged));
    // No component here takes this message, so a sender can ask first and skip the work of sending
    // it.
    EXPECT_FALSE(gameObject->WillHandleMessage(kJointBreak));

    // Through a component, and not at all while detached.
    silent->SendMessageAny(kTransformChanged, data);
    // The silent component does not take the message itself but sends it to the whole game object,
    // so A receives it a second time.
    EXPECT_EQ(a->masks.size(), 2u);

    // Removing announces first; a foreign component is announced and nothing else changes.
    GameObject* other = NewGameObject("Other");
    Scoped otherOwner(other);
    scene::WorldParticleCollider* foreign = AddNew<scene::WorldParticleCollider>(*other);
    gameObject->RemoveComponent(foreign);
    EXPECT_EQ(a->removed, std::vector<Component*>{foreign});
    EXPECT_EQ(gameObject->GetComponentCount(), 3);
    EXPECT_EQ(foreign->GetGameObjectPtr(), other);

    Events().clear();
    gameObject->RemoveComponent(b);
    EXPECT_EQ(a->removed, (std::vector<Component*>{foreign, b}));
    // RemoveComponent deactivates and detaches but does not destroy: no "destroy B" is logged. The
    // test owns B from here on and destroys it at the end.
    EXPECT_EQ(Events(), std::vector<std::string>{"deactivate B"});
    EXPECT_EQ(gameObject->GetComponentCount(), 2);
    EXPECT_EQ(b->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(b->GetName(), "TextMesh") << "a detached component answers its class name";
    b->SendMessageAny(kTransformChanged, data);
    // Still the two messages from before the removal: a detached component has no game object to
    // send through, and does not receive its own message either.
    EXPECT_EQ(b->masks.size(), 2u);
    DestroyObject(b);
}

TEST(GameObject, SupportedMessagesAreTheComponentsUnionAndToldOnChange)
{
    GameObject* gameObject = NewGameObject("Supported");
    Scoped owner(gameObject);
    scene::TextMesh* a = AddRecorder(*gameObject, "A");
    a->supported = Krelo::kSupportsCollisionStay;
    // Writing the field alone changes nothing for the game object; this call makes it collect the
    // components' bits again.
    gameObject->SetSupportedMessagesDirty();
    EXPECT_EQ(gameObject->GetSupportedMessages(), 1);
    EXPECT_EQ(a->supportedChanges, std::vector<int>{1});

    scene::TextMesh* b = AddRecorder(*gameObject, "B");
    b->supported = Krelo::kSupportsWillRenderObject;
    // Drops what A was told up to now, so the check below sees only the change caused by B's bit.
    a->supportedChanges.clear();
    gameObject->SetSupportedMessagesDirty();
    // The bits are joined with OR: 1 from A and 16 from B make 17. Both components are told the
    // joined value, not just the one that changed.
    EXPECT_EQ(gameObject->GetSupportedMessages(), 17);
    EXPECT_EQ(a->supportedChanges, std::vector<int>{17});
    EXPECT_EQ(b->supportedChanges, std::vector<int>{17});

    // Unchanged: nobody is told.
    gameObject->SetSupportedMessagesDirty();
    EXPECT_EQ(a->supportedChanges.size(), 1u);

    // Inactive: left uncomputed until asked, and nobody is told.
    gameObject->Deactivate(Krelo::kDeactivateNormal);
    b->supported = 0;
    gameObject->SetSupportedMessagesDirty();
    EXPECT_EQ(a->supportedChanges.size(), 1u);
    // B's bit 16 is gone and A's 1 is left, worked out when asked for, since the game object is
    // inactive.
    EXPECT_EQ(gameObject->GetSupportedMessages(), 1);
}

TEST(GameObject, HideFlagsReachEveryComponent)
{
    GameObject* gameObject = NewGameObject("Hidden");
    Scoped owner(gameObject);
    scene::TextMesh* a = AddRecorder(*gameObject, "A");
    gameObject->SetHideFlags(0x1D);
    // 0x1D is 29, and it reads back as 13: the bit worth 16 is not kept.
    EXPECT_EQ(gameObject->GetHideFlags(), 13);
    EXPECT_EQ(a->GetHideFlags(), 13);
    // A component added later takes the game object's flags.
    EXPECT_EQ(AddRecorder(*gameObject, "B")->GetHideFlags(), 13);
}

// Component lists come from data: an entry whose object is not of the recorded class is dropped when it
// resolves, and lookups never hand out an object as a class it is not.
TEST(GameObject, EntryOfAnotherClassIsDroppedWhenItResolves)
{
    GameObject* gameObject = NewGameObject("Loaded");
    Scoped owner(gameObject);
    Transform* transform = AddNew<Transform>(*gameObject);
    GameObject* stranger = NewGameObject("Stranger");
    Scoped strangerOwner(stranger);
    // Made but never added to a game object, so only its class can decide whether an entry that
    // names it is accepted.
    scene::WorldParticleCollider* plain = static_cast<scene::WorldParticleCollider*>(
        Object::Produce(ClassID(WorldParticleCollider)));
    Scoped plainOwner(plain);

    struct Case
    {
        int recordedClassID;
        Object* object;
        char const* message;
    };
    Case const cases[] = {
        {ClassID(MeshRenderer), plain, "Failed to load component (MeshRenderer)! Removing it!"},
        // A game object recorded as a game object is no component either.
        {ClassID(GameObject), stranger, "Failed to load component (GameObject)! Removing it!"},
        {9999, plain, "Failed to load component (9999)! Removing it!"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.message);
        Krelo::ComponentPair entry;
        entry.first = c.recordedClassID;
        entry.second.SetInstanceID(c.object->GetInstanceID());
        // Pushed straight into the container, as loading would leave it, because AddComponent
        // would record the object's real class.
        gameObject->GetComponentContainer().push_back(entry);

        LogCapture log;
        EXPECT_EQ(gameObject->QueryComponentImplementation(c.recordedClassID), nullptr);
        // A lookup resolves only entries whose recorded class matches the one asked for. Class
        // 9999 is not in the registry, so this lookup passes the entry by and logs nothing yet.
        EXPECT_EQ(log.Count(c.message), c.recordedClassID == 9999 ? 0 : 1);
        if (c.recordedClassID == 9999)
        {
            // An unknown class matches no lookup; it is dropped by the first walk that resolves it.
            MessageData data;
            gameObject->SendMessageAny(kTransformChanged, data);
            // The walk for the message has dropped the entry, so index 1 is past the end again.
            EXPECT_EQ(gameObject->GetComponentAtIndex(1), nullptr);
            EXPECT_EQ(log.Count(c.message), 1);
        }
        EXPECT_EQ(gameObject->GetComponentCount(), 1);
        EXPECT_EQ(gameObject->GetComponentAtIndex(0), transform);
    }

    // A valid entry read from data resolves as before.
    Krelo::ComponentPair entry;
    // The recorded class may be a base of the object's real class; only an object that does not
    // derive from it is refused.
    entry.first = ClassID(Component);
    entry.second.SetInstanceID(plain->GetInstanceID());
    gameObject->GetComponentContainer().push_back(entry);
    EXPECT_EQ(gameObject->GetComponentAtIndex(1), plain);
    // The component has an owner of its own and was never attached, so its entry leaves the list
    // before the game object is destroyed.
    gameObject->GetComponentContainer().pop_back();
}

TEST(GameObject, CheckConsistencyRemovesMissingAndForeignComponents)
{
    GameObject* gameObject = NewGameObject("Loaded");
    Scoped owner(gameObject);
    scene::TextMesh* own = AddRecorder(*gameObject, "own");
    GameObject* other = NewGameObject("Other");
    Scoped otherOwner(other);
    scene::MeshFilter* foreign = AddNew<scene::MeshFilter>(*other);

    Krelo::GameObject::Container& list = gameObject->GetComponentContainer();
    Krelo::ComponentPair missing;
    missing.first = ClassID(MeshFilter);
    // An ID that no object has, so the entry cannot be resolved.
    missing.second.SetInstanceID(-999998);
    list.push_back(missing);
    // This component is linked to another game object, which is what makes the entry foreign
    // although its class is right.
    list.push_back(Krelo::ComponentPair(ClassID(MeshFilter), foreign));
    // Listed but not linked back (as loaded before activation links it): kept.
    scene::MeshFilter* unlinked = static_cast<scene::MeshFilter*>(Object::Produce(ClassID(MeshFilter)));
    Scoped unlinkedOwner(unlinked);
    list.push_back(Krelo::ComponentPair(ClassID(MeshFilter), unlinked));

    LogCapture log;
    gameObject->CheckConsistency();
    EXPECT_EQ(log.Count("Component could not be loaded. Cleaning up!"), 1);
    EXPECT_EQ(log.Count("Failed to load component (MeshFilter)! Removing it!"), 1);
    // The refused component is marked with hide flags, while the unlinked one, which is kept,
    // stays at 0.
    EXPECT_EQ(foreign->GetHideFlags(), 13);
    // Of four entries the missing and the foreign one go; the other two keep their order and close
    // up to indices 0 and 1.
    ASSERT_EQ(gameObject->GetComponentCount(), 2);
    EXPECT_EQ(gameObject->GetComponentAtIndex(0), own);
    EXPECT_EQ(gameObject->GetComponentAtIndex(1), unlinked);
    EXPECT_EQ(unlinked->GetHideFlags(), 0);
    list.pop_back();
}

TEST(GameObject, DestroyedComponentNotifiesItsObservers)
{
    NotificationManager* notifications =
        static_cast<NotificationManager*>(Object::Produce(ClassID(NotificationManager)));
    GetManagerContext().m_Managers[ManagerContext::kNotificationManager] = notifications;
    scene::WorldParticleCollider* component =
        static_cast<scene::WorldParticleCollider*>(Object::Produce(ClassID(WorldParticleCollider)));
    // Static because the observer is a lambda without captures, which can still reach a static
    // variable. It outlives the test, so it is cleared before use.
    static std::vector<Object*> notified;
    notified.clear();
    notifications->AddObserver(
        Krelo::kDestroyedComponentNotification, [](Object* target, void*) { notified.push_back(target); }, nullptr,
        component);
    DestroyObject(component);
    // Only the address is compared: the component has been destroyed and must not be read.
    EXPECT_EQ(notified, std::vector<Object*>{component});
    DestroyObject(notifications);
}

// A component destroyed on its own leaves its game object's list; a persistent game object's destruction
// deactivates and detaches the components left (a data file's unloading destroys them later), so no
// order of destruction leaves a pointer to freed memory.
TEST(GameObject, DestructionInEitherOrderLeavesNoComponentPointingAtAFreedObject)
{
    struct Case
    {
        char const* name;
        bool persistent;
        bool active;
        bool componentFirst;
        // The whole event log, in order, covering both the single component's destruction, if
        // there is one, and the game object's.
        std::vector<std::string> expected;
    };
    Case const cases[] = {
        {"persistent, object first", true, true, false, {"deactivate C", "deactivate B", "deactivate A"}},
        {"persistent, inactive", true, false, false, {}},
        {"persistent, component first", true, true, true, {"destroy B", "deactivate C", "deactivate A"}},
        {"run-time, component first", false, true, true,
         {"destroy B", "deactivate C", "destroy C", "deactivate A", "destroy A"}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* gameObject = NewGameObject("Doomed");
        std::vector<scene::TextMesh*> components;
        for (char const* label : {"A", "B", "C"})
            components.push_back(AddRecorder(*gameObject, label));
        std::vector<int> ids;
        for (scene::TextMesh* component : components)
        {
            // The components get the same persistence as their game object, so no case mixes the
            // two.
            component->SetIsPersistent(c.persistent);
            ids.push_back(component->GetInstanceID());
        }
        gameObject->SetIsPersistent(c.persistent);
        if (!c.active)
            gameObject->Deactivate(Krelo::kDeactivateNormal);
        Events().clear();

        if (c.componentFirst)
        {
            // The middle one goes, so the list has to close the gap: C moves from index 2 to 1.
            // Destroyed on its own, B logs "destroy B" without a "deactivate B" before it.
            DestroyObject(components[1]);
            ASSERT_EQ(gameObject->GetComponentCount(), 2);
            EXPECT_EQ(gameObject->GetComponentAtIndex(0), components[0]);
            EXPECT_EQ(gameObject->GetComponentAtIndex(1), components[2]);
        }
        DestroyObject(gameObject);
        // An inactive persistent game object logs nothing, yet its components are still detached,
        // as the loop below checks.
        EXPECT_EQ(Events(), c.expected);

        for (int id : ids)
        {
            Component* left = static_cast<Component*>(Object::IDToPointer(id));
            // Gone are all components of a run-time game object, and B wherever it was destroyed
            // first; the other components of a persistent one must still exist.
            if (!c.persistent || (c.componentFirst && id == ids[1]))
            {
                EXPECT_EQ(left, nullptr);
                continue;
            }
            ASSERT_NE(left, nullptr) << "left to the data file";
            EXPECT_EQ(left->GetGameObjectPtr(), nullptr);
            EXPECT_FALSE(left->IsActive());
            EXPECT_EQ(left->GetName(), left->GetClassName());
            // No game object holds the component any more, so the test has to destroy it.
            DestroyObject(left);
        }
    }
}
