/*
 * Exercises creating, cloning, finding and messaging game objects, and adding and removing their
 * components under the requirement rules. The fixtures build on GameObjectUtilityTest, which
 * records the instance IDs of what a test makes and destroys the survivors in TearDown.
 * ScriptedTest adds a fake script host for script components, and MessageEveryoneTest works with a
 * probe component that records the quit message and can run a handler. Refusals are checked
 * through the returned null or false together with the error text, which a caller may leave out.
 * RegisterGameObjectUtilityTestClasses has to run before the probe component can be added.
 */
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "tests/Misc/MiscTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using Krelo::Component;
using Krelo::GameObject;

namespace
{
// The order matters to the tests: it shows that required components were added before the one that
// needs them.
std::vector<int> ClassList(GameObject& gameObject)
{
    std::vector<int> classes;
    for (int i = 0; i < gameObject.GetComponentCount(); i++)
        classes.push_back(gameObject.GetComponentClassIDAtIndex(i));
    return classes;
}

// Game objects made by a test are destroyed with it.
class GameObjectUtilityTest : public ::testing::Test
{
protected:
    // IDs are looked up afresh here, so one whose object is already gone gives null, which
    // DestroyObject accepts. Stored pointers would lead to freed objects.
    void TearDown() override
    {
        // A parent takes its children with it: destroy what is still there.
        for (SInt32 id : m_Made)
            DestroyObject(Object::IDToPointer(id));
    }

    // The null ends the list of component names, so the game object starts with no components, not
    // even a Transform.
    GameObject& Make(std::string const& name = "Thing")
    {
        GameObject* gameObject = CreateGameObject(name, nullptr);
        m_Made.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }
    // Takes over an object that the tested code created. It is cast without a check, so pass a
    // non-null GameObject.
    GameObject& Keep(Object* object)
    {
        m_Made.push_back(object->GetInstanceID());
        return *static_cast<GameObject*>(object);
    }

    std::vector<SInt32> m_Made;
};

TEST_F(GameObjectUtilityTest, AddingAddsRequiredComponentsFirst)
{
    GameObject& gameObject = Make();
    std::string error;
    // The requirements are followed step by step: HingeJoint needs Rigidbody, which needs
    // Transform, so Transform goes in first.
    Component* joint = AddComponent(gameObject, ClassID(HingeJoint), nullptr, &error);
    ASSERT_NE(nullptr, joint) << error;
    EXPECT_EQ((std::vector<int>{ClassID(Transform), ClassID(Rigidbody), ClassID(HingeJoint)}), ClassList(gameObject));
    EXPECT_EQ(&gameObject, joint->GetGameObjectPtr());

    // A second hinge is allowed; the rigidbody is not added again.
    EXPECT_NE(nullptr, AddComponent(gameObject, "HingeJoint", &error));
    EXPECT_EQ(4u, ClassList(gameObject).size());
}

TEST_F(GameObjectUtilityTest, AddingRefusesWithMessages)
{
    GameObject& gameObject = Make("Crate");
    std::string error;
    ASSERT_NE(nullptr, AddComponent(gameObject, "BoxCollider", &error));
    // A failed add returns null, and the text names both the class and the game object.
    EXPECT_EQ(nullptr, AddComponent(gameObject, "BoxCollider", &error));
    EXPECT_EQ("Can't add component 'BoxCollider' to Crate because such a component is already added to the game "
              "object!",
              error);
    EXPECT_NE(nullptr, AddComponent(gameObject, "SphereCollider", &error)) << "only classes derived from the added one count";
    EXPECT_NE(nullptr, AddComponent(gameObject, "AudioSource", &error));
    EXPECT_NE(nullptr, AddComponent(gameObject, "AudioSource", &error));
    // Three more reasons to refuse follow: a class that is no component, given by ID or by name, a
    // name that matches no class, and a class such as Collider that exists but cannot be
    // instantiated.
    EXPECT_EQ(nullptr, AddComponent(gameObject, ClassID(GameObject), nullptr, &error));
    EXPECT_EQ("Can't add component because 'GameObject' is not derived from Component.", error);
    EXPECT_EQ(nullptr, AddComponent(gameObject, "Frobnicator", &error));
    EXPECT_EQ("Can't add component because class 'Frobnicator' doesn't exist!", error);
    EXPECT_EQ(nullptr, AddComponent(gameObject, "TextAsset", &error));
    EXPECT_EQ("Can't add component because 'TextAsset' is not derived from Component.", error);
    EXPECT_EQ(nullptr, AddComponent(Make(), ClassID(Collider), nullptr, &error));
    EXPECT_EQ("Can't add component because the component 'Collider' can't be produced.", error);
    EXPECT_EQ(nullptr, AddComponent(gameObject, "Frobnicator", nullptr)) << "silent without an error text";

    GameObject& other = Make();
    EXPECT_NE(nullptr, AddComponent(other, "KreloEngine.Rigidbody", &error));
    EXPECT_EQ((std::vector<int>{ClassID(Transform), ClassID(Rigidbody)}), ClassList(other));
}

TEST_F(GameObjectUtilityTest, CollidersAreResetOnceMoreOnTheirGameObject)
{
    GameObject& gameObject = Make();
    standin::Collider* collider = static_cast<standin::Collider*>(AddComponent(gameObject, "BoxCollider", nullptr));
    ASSERT_NE(nullptr, collider);
    EXPECT_EQ(2, collider->resets);
}

TEST_F(GameObjectUtilityTest, RemovingRefusesWhileOthersDependOnIt)
{
    GameObject& gameObject = Make();
    AddComponent(gameObject, "HingeJoint", nullptr);
    Component* rigidbody = gameObject.QueryComponentImplementation(ClassID(Rigidbody));
    std::string error;
    EXPECT_FALSE(RemoveComponent(*rigidbody, &error));
    EXPECT_EQ("Can't remove Rigidbody because HingeJoint depend on it!", error);
    EXPECT_FALSE(RemoveComponent(*rigidbody, nullptr)) << "the check does not depend on the error text";
    // Transform, Rigidbody and HingeJoint are still there: a refusal changes nothing.
    EXPECT_EQ(3, gameObject.GetComponentCount());

    GameObject& mesh = Make();
    AddComponent(mesh, "MeshFilter", nullptr);
    AddComponent(mesh, "MeshRenderer", nullptr);
    Component* transform = mesh.QueryComponentImplementation(ClassID(Transform));
    EXPECT_FALSE(RemoveComponent(*transform, &error));
    EXPECT_EQ("Can't remove Transform because MeshFilter, MeshRenderer depend on it!", error);

    Component* renderer = mesh.QueryComponentImplementation(ClassID(Renderer));
    // The old text checks that a successful removal clears the error.
    error = "stale";
    EXPECT_TRUE(RemoveComponent(*renderer, &error));
    EXPECT_EQ("", error);
    // Removal detaches the component without destroying it, so the caller is left to destroy it
    // afterwards.
    EXPECT_EQ(nullptr, renderer->GetGameObjectPtr());
    DestroyObject(renderer);
    EXPECT_EQ(2, mesh.GetComponentCount());
}

class ScriptedTest : public GameObjectUtilityTest
{
protected:
    // As a member of the fixture, the host is destroyed after TearDown has run, so it outlives the
    // game objects whose components use its scripts.
    FakeScriptHost host;
};

TEST_F(ScriptedTest, ScriptsAreAddedWithTheirRequiredComponents)
{
    standin::MonoScript* b = host.AddScript("Wheel");
    standin::MonoScript* a = host.AddScript("Car");
    // The list mixes a null entry, which is skipped, an engine class and another script class.
    a->klass->required = {nullptr, host.EngineClass(ClassID(Rigidbody)), b->klass};

    GameObject& gameObject = Make();
    std::string error;
    Component* car = AddComponent(gameObject, "Car", &error);
    ASSERT_NE(nullptr, car) << error;
    // Rigidbody pulls in Transform, then comes Wheel, and Car itself is last, so index 2 is Wheel
    // and index 3 is Car.
    EXPECT_EQ((std::vector<int>{ClassID(Transform), ClassID(Rigidbody), ClassID(MonoBehaviour), ClassID(MonoBehaviour)}),
              ClassList(gameObject));
    standin::MonoBehaviour* behaviour = static_cast<standin::MonoBehaviour*>(car);
    EXPECT_EQ(a, static_cast<standin::MonoScript*>(behaviour->script));
    EXPECT_EQ(1, behaviour->setupAwakeCalls);
    EXPECT_EQ("Car (Script)", GetComponentOrScriptName(*car));
    // Both scripts have the class ID MonoBehaviour, so it is the script that tells them apart; an
    // engine component is found with a null script.
    EXPECT_EQ(car, GetComponentWithScript(gameObject, ClassID(MonoBehaviour), a));
    EXPECT_EQ(gameObject.GetComponentAtIndex(2), GetComponentWithScript(gameObject, ClassID(MonoBehaviour), b));
    EXPECT_EQ(gameObject.GetComponentAtIndex(1), GetComponentWithScript(gameObject, ClassID(Rigidbody), nullptr));
    EXPECT_TRUE(IsComponentSubclassOfMonoClass(*gameObject.GetComponentAtIndex(1), host.EngineClass(ClassID(Component))));
    EXPECT_FALSE(IsComponentSubclassOfMonoClass(*gameObject.GetComponentAtIndex(1), b->klass));

    // One Wheel is needed by Car; with a second one either may go.
    Component* wheel = gameObject.GetComponentAtIndex(2);
    EXPECT_FALSE(RemoveComponent(*wheel, &error));
    EXPECT_EQ("Can't remove Wheel (Script) because Car (Script) depend on it!", error);
    // A second Wheel also satisfies Car, so the first one is no longer the last of its kind.
    Component* secondWheel = AddComponent(gameObject, ClassID(MonoBehaviour), b, &error);
    ASSERT_NE(nullptr, secondWheel);
    EXPECT_TRUE(RemoveComponent(*wheel, &error)) << error;
    DestroyObject(wheel);
}

TEST_F(ScriptedTest, ScriptChecksRefuseWithMessages)
{
    GameObject& gameObject = Make();
    standin::MonoScript* script = host.AddScript("Mover");
    std::string error;

    struct Case
    {
        int type;
        bool editor;
        bool noClass;
        char const* message;
    };
    // The fields are the script type, whether it is an editor script, whether its class is
    // missing, and the expected text. The last case has the right type but no class and is refused
    // as well.
    Case const cases[] = {
        {kScriptClassNotFound, false, false,
         "Can't add script behaviour Mover. The scripts file name does not match the name of the class defined in the script!"},
        {kScriptOther, true, false,
         "Can't add script behaviour Mover because it is an editor script. To attach a script it needs to be outside the "
         "'Editor' folder."},
        {kScriptNotBuilt, false, false,
         "Script Mover has not finished compilation yet. Please wait until compilation of the script has finished and try again."},
        {kScriptScriptableObject, false, false, "Can't add script behaviour Mover. The script needs to derive from MonoBehaviour!"},
        {kScriptBehaviour, false, true, "Can't add script behaviour 'Mover'. The script needs to derive from MonoBehaviour!"},
    };
    // Saved because the last case sets script->klass to null, and the abstract check further down
    // needs the class back.
    MonoClass* klass = script->klass;
    for (Case const& c : cases)
    {
        script->type = c.type;
        script->isEditorScript = c.editor;
        script->klass = c.noClass ? nullptr : klass;
        EXPECT_EQ(nullptr, AddComponent(gameObject, ClassID(MonoBehaviour), script, &error));
        EXPECT_EQ(c.message, error);
    }
    EXPECT_EQ(nullptr, AddComponent(gameObject, ClassID(MonoBehaviour), nullptr, &error));
    EXPECT_EQ("Can't add script behaviour because the script couldn't be found.", error);
    // None of the six refusals left a component behind.
    EXPECT_EQ(0, gameObject.GetComponentCount());

    // Abstract script classes are refused for data of 2.1 and later.
    script->type = kScriptBehaviour;
    script->isEditorScript = false;
    script->klass = klass;
    klass->isAbstract = true;
    BuildSettings* settings = new BuildSettings(kObjectCreationDefault);
    // The rule depends on the version in the build settings, which are found through the manager
    // slot. The alpha 2.1a1 already counts as 2.1, while under 2.0 the same abstract class is
    // accepted.
    settings->numericVersion = GetNumericVersion("2.1a1");
    GetManagerContext().m_Managers[ManagerContext::kBuildSettings] = settings;
    EXPECT_EQ(nullptr, AddComponent(gameObject, ClassID(MonoBehaviour), script, &error));
    EXPECT_EQ("Can't add script behaviour 'Mover'. The script class can't be abstract!", error);
    settings->numericVersion = GetNumericVersion("2.0");
    EXPECT_NE(nullptr, AddComponent(gameObject, ClassID(MonoBehaviour), script, &error));
    // The slot is emptied before the object is destroyed, so it does not point at freed memory.
    GetManagerContext().m_Managers[ManagerContext::kBuildSettings] = nullptr;
    DestroyObject(settings);
}

// A script class that requires itself cannot add components without end.
TEST_F(ScriptedTest, SelfRequiringScriptsStop)
{
    standin::MonoScript* script = host.AddScript("Ouroboros");
    script->klass->required = {script->klass};
    GameObject& gameObject = Make();
    MiscLog log;
    std::string error;
    // The result is left unchecked: what matters is that the call returns, logs the loop and adds
    // a bounded number of components.
    AddComponent(gameObject, "Ouroboros", &error);
    EXPECT_GE(log.Count("require it again and again"), 1u);
    EXPECT_LE(gameObject.GetComponentCount(), 40);
}

TEST_F(GameObjectUtilityTest, CreateGameObjectLogsWhatCannotBeAdded)
{
    MiscLog log;
    // The names form a variable argument list that must end with a null pointer. An unknown name
    // is logged and skipped, and the Rigidbody after it is still added.
    GameObject* gameObject = CreateGameObject("Lamp", "Camera", "Nonsense", "Rigidbody", nullptr);
    m_Made.push_back(gameObject->GetInstanceID());
    EXPECT_EQ("Lamp", gameObject->GetName());
    EXPECT_TRUE(gameObject->IsActive());
    EXPECT_EQ((std::vector<int>{ClassID(Transform), ClassID(Camera), ClassID(Rigidbody)}), ClassList(*gameObject));
    EXPECT_EQ(1u, log.Count("Can't add component because class 'Nonsense' doesn't exist!"));
}

TEST_F(GameObjectUtilityTest, PrimitivesGetTheirComponents)
{
    // Kind 3 is the cube and 4 the plane; 5, one past the plane, and -1 are out of range and give
    // null.
    EXPECT_EQ(nullptr, CreatePrimitive(5));
    EXPECT_EQ(nullptr, CreatePrimitive(-1));
    MiscLog log;
    GameObject& cube = Keep(CreatePrimitive(3));
    EXPECT_EQ("Cube", cube.GetName());
    EXPECT_EQ((std::vector<int>{ClassID(Transform), ClassID(MeshFilter), ClassID(BoxCollider), ClassID(MeshRenderer)}),
              ClassList(cube));
    EXPECT_EQ(3, static_cast<standin::Collider*>(cube.GetComponentAtIndex(2))->resets) << "reset again after the mesh";
    GameObject& plane = Keep(CreatePrimitive(4));
    EXPECT_EQ(ClassID(MeshCollider), plane.GetComponentClassIDAtIndex(2));
    EXPECT_EQ(0u, log.Count());
}

TEST_F(GameObjectUtilityTest, CloneCopiesTheHierarchyAndRemapsItsReferences)
{
    GameObject& ball = Make("Ball");
    AddComponent(ball, "BoxCollider", nullptr);
    Transform* ballTransform = static_cast<Transform*>(ball.QueryComponentImplementation(ClassID(Transform)));
    ballTransform->SetLocalPosition(Vector3f(1, 2, 3));
    GameObject& child = Make("Spot");
    // The Transform is added by hand, because a game object from Make has none and the parent link
    // needs one on both sides.
    AddComponent(child, "Transform", nullptr);
    Transform* childTransform = static_cast<Transform*>(child.QueryComponentImplementation(ClassID(Transform)));
    childTransform->SetParent(ballTransform);
    ball.SetTag(7);

    GameObject& clone = Keep(CloneObject(ball));
    ASSERT_NE(&clone, &ball);
    EXPECT_EQ("Ball(Clone)", clone.GetName());
    EXPECT_EQ("Ball", ball.GetName());
    EXPECT_TRUE(clone.IsActive());
    EXPECT_EQ(7u, clone.GetTag());
    // Stops the test on a mismatch, since the loop indexes both objects with the same i.
    ASSERT_EQ(ClassList(ball), ClassList(clone));
    for (int i = 0; i < clone.GetComponentCount(); i++)
    {
        EXPECT_NE(ball.GetComponentAtIndex(i), clone.GetComponentAtIndex(i));
        EXPECT_EQ(&clone, clone.GetComponentAtIndex(i)->GetGameObjectPtr());
    }
    Transform* cloneTransform = static_cast<Transform*>(clone.QueryComponentImplementation(ClassID(Transform)));
    EXPECT_EQ(Vector3f(1, 2, 3), cloneTransform->GetLocalPosition());
    ASSERT_EQ(1, cloneTransform->GetChildrenCount());
    Transform* cloneChild = cloneTransform->GetChild(0);
    EXPECT_NE(childTransform, cloneChild);
    EXPECT_EQ(cloneTransform, cloneChild->GetParent());
    // The suffix goes to the root of the clone; the child keeps its plain name.
    EXPECT_EQ("Spot", cloneChild->GetGameObject().GetName());
    EXPECT_EQ(1, ballTransform->GetChildrenCount()) << "the source keeps its own child";
    // TearDown reaches the clone first, which takes this child along, so the child's ID then looks
    // up as null.
    m_Made.push_back(cloneChild->GetGameObject().GetInstanceID());

    std::vector<GameObject*> tagged;
    FindGameObjectsWithTag(7, tagged);
    // The tag was copied with the clone, so both roots match, and the single search returns the
    // source.
    EXPECT_EQ(2u, tagged.size());
    EXPECT_EQ(&ball, FindGameObjectWithTag(7));
    EXPECT_EQ(nullptr, FindGameObjectWithTag(0)) << "untagged game objects are in the other list";
}

TEST_F(GameObjectUtilityTest, InstantiatePlacesTheClone)
{
    GameObject& ball = Make("Ball");
    AddComponent(ball, "Rigidbody", nullptr);
    Component* rigidbody = ball.QueryComponentImplementation(ClassID(Rigidbody));
    // Cloning a component clones its whole game object and returns the matching component of the
    // copy.
    Object* clone = InstantiateObject(*rigidbody, Vector3f(4, 5, 6), Quaternionf::identity());
    ASSERT_NE(nullptr, clone);
    ASSERT_TRUE(clone->IsDerivedFrom(ClassID(Rigidbody)));
    GameObject& cloneObject = Keep(&static_cast<Component*>(clone)->GetGameObject());
    EXPECT_EQ("Ball(Clone)", cloneObject.GetName());
    Transform* transform = static_cast<Transform*>(cloneObject.QueryComponentImplementation(ClassID(Transform)));
    EXPECT_EQ(Vector3f(4, 5, 6), transform->GetPosition());
}

TEST_F(GameObjectUtilityTest, InactiveGameObjectsAreNeitherFoundNorMessaged)
{
    GameObject& on = Make("On");
    GameObject& off = Make("Off");
    on.SetTag(9);
    off.SetTag(9);
    off.Deactivate(Krelo::kDeactivateNormal);
    std::vector<GameObject*> found;
    // The leftover null shows that the search replaces the contents of the list instead of
    // appending to it.
    found.push_back(nullptr);
    FindGameObjectsWithTag(9, found);
    EXPECT_EQ(std::vector<GameObject*>{&on}, found);
}
} // namespace

// A component whose quit handler records its game object and runs what the test asks of it (a test-only
// class ID, 1000 up).
enum { ClassID_QuitRecorder = 1010 };
namespace probe
{
class QuitRecorder : public Behaviour
{
public:
    REGISTER_DERIVED_CLASS(QuitRecorder, Behaviour)
    explicit QuitRecorder(ObjectCreationMode mode) : Behaviour(mode) {}
    void Quit()
    {
        // The name is copied before the handler runs, because the handler may destroy game
        // objects; nothing of this component is used after it returns.
        received.push_back(GetGameObject().GetName());
        if (onQuit)
            onQuit(*this);
    }
    // Ties the kPlayerQuit message to Quit for this class, which is how SendMessageToEveryone
    // reaches the component.
    static void InitializeClass() { REGISTER_MESSAGE_VOID(QuitRecorder, kPlayerQuit, Quit); }

    // Static, so a test can set the handler and read the names without holding a component. Both
    // outlive a test, so the fixture resets them.
    static std::vector<std::string> received;
    static std::function<void(QuitRecorder&)> onQuit;
};
std::vector<std::string> QuitRecorder::received;
std::function<void(QuitRecorder&)> QuitRecorder::onQuit;
IMPLEMENT_CLASS_INIT_ONLY(QuitRecorder)
} // namespace probe

// Sits outside the unnamed namespaces so that code in another file can call it before the tests
// start.
void RegisterGameObjectUtilityTestClasses()
{
    probe::QuitRecorder::RegisterClassCallbacks();
}

namespace
{
class MessageEveryoneTest : public GameObjectUtilityTest
{
protected:
    void SetUp() override
    {
        probe::QuitRecorder::received.clear();
        probe::QuitRecorder::onQuit = nullptr;
    }
    void TearDown() override
    {
        // The handler is dropped before the objects are destroyed, because it may hold references
        // to locals of a test body that has ended, as in HandlerDestroyingOtherGameObjects.
        probe::QuitRecorder::onQuit = nullptr;
        GameObjectUtilityTest::TearDown();
    }
    GameObject& Listener(std::string const& name)
    {
        GameObject& gameObject = Make(name);
        std::string error;
        // EXPECT is used because a failing ASSERT returns without a value, which does not compile
        // in a function that returns one.
        EXPECT_NE(nullptr, AddComponent(gameObject, ClassID(QuitRecorder), nullptr, &error)) << error;
        return gameObject;
    }
    static void Quit() { SendMessageToEveryone(kPlayerQuit, MessageData()); }
    // The order in which game objects are messaged is not part of the checks, so the names are
    // sorted before comparing.
    static std::vector<std::string> Sorted(std::vector<std::string> names)
    {
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(MessageEveryoneTest, ActiveGameObjectsAreMessaged)
{
    Listener("A");
    Listener("B");
    Listener("Off").Deactivate(Krelo::kDeactivateNormal);
    Make("Silent");
    Quit();
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), Sorted(probe::QuitRecorder::received));
}

TEST_F(MessageEveryoneTest, HandlerDestroyingOtherGameObjects)
{
    // The first handler to run destroys every other listener: none of them is reached afterwards.
    std::vector<SInt32> listeners;
    for (char const* name : {"A", "B", "C", "D"})
        listeners.push_back(Listener(name).GetInstanceID());
    probe::QuitRecorder::onQuit = [&](probe::QuitRecorder& light) {
        for (SInt32 id : listeners)
        {
            // Listeners already destroyed look up as null and are passed over. The handler's own
            // game object is spared, since its component's method is still running.
            Object* other = Object::IDToPointer(id);
            if (other != nullptr && other != light.GetGameObjectPtr())
                DestroyObject(other);
        }
    };
    Quit();
    EXPECT_EQ(1u, probe::QuitRecorder::received.size());
    int alive = 0;
    for (SInt32 id : listeners)
        alive += Object::IDToPointer(id) != nullptr;
    EXPECT_EQ(1, alive);
}

TEST_F(MessageEveryoneTest, HandlerDestroyingItsOwnGameObjectLater)
{
    // DestroyObjectDelayed queues its work with the delayed call manager, which this fixture does
    // not set up, nor the time manager beside it.
    TimeManager* time = new TimeManager(kObjectCreationDefault);
    DelayedCallManager* calls = new DelayedCallManager(kObjectCreationDefault);
    GetManagerContext().m_Managers[ManagerContext::kTimeManager] = time;
    GetManagerContext().m_Managers[ManagerContext::kDelayedCallManager] = calls;
    SInt32 a = Listener("A").GetInstanceID();
    SInt32 b = Listener("B").GetInstanceID();
    probe::QuitRecorder::onQuit = [](probe::QuitRecorder& light) { DestroyObjectDelayed(light.GetGameObjectPtr(), 0.0f); };
    Quit();
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), Sorted(probe::QuitRecorder::received));
    EXPECT_NE(nullptr, Object::IDToPointer(a)) << "destroyed by the delayed call, not at once";
    time->Update();
    // A zero delay makes both destroys due at once, but they wait for this update.
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(nullptr, Object::IDToPointer(a));
    EXPECT_EQ(nullptr, Object::IDToPointer(b));
    GetManagerContext().m_Managers[ManagerContext::kDelayedCallManager] = nullptr;
    GetManagerContext().m_Managers[ManagerContext::kTimeManager] = nullptr;
    DestroyObject(calls);
    DestroyObject(time);
}
} // namespace
