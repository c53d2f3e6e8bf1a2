/*
 * Starts one script host for the whole test binary and gives the tests helpers to build scripted
 * objects, drive frames by hand and call managed code. main brings the host up before the tests
 * run, so the helpers take the managers and the loaded test assembly as given. What the fixture
 * makes is noted in m_Objects, and TearDown destroys it from that list and then runs the behaviour
 * managers once. Calls into managed code report a missing method or an exception as a test failure
 * and hand back null, so callers must cope with null.
 */
#include "tests/Mono/MonoTestSupport.h"

#include "tests/Mono/ScriptHostStartup.h"

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Export/Bindings/ScriptBindings.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ScriptHost.h"
#include "Runtime/Mono/MonoScriptHost.h"
#include "Runtime/Utilities/File.h"
#include "tools/kdata/Kdata.h"

MonoScript* MakeTestScript(char const* className)
{
    // Produce gives a bare object, so the name, the class binding and the awake step follow by
    // hand, and only then does the script join the manager's set.
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript)));
    script->SetName(className);
    script->Init("", className, kTestAssembly, false);
    script->AwakeFromLoad(kDefaultAwakeFromLoad);
    GetMonoManager()->GetScripts().insert(PPtr<MonoScript>(script));
    return script;
}

MonoBehaviour* AddTestBehaviour(char const* gameObjectName, MonoScript* script)
{
    Krelo::GameObject* gameObject = CreateGameObject(gameObjectName, "Transform", nullptr);
    std::string error;
    Krelo::Component* added = AddComponent(*gameObject, ClassID(MonoBehaviour), script, &error);
    // EXPECT_NE records the failure without leaving the function, so null goes back to the caller,
    // which has to check it.
    EXPECT_NE(added, nullptr) << error;
    return static_cast<MonoBehaviour*>(added);
}

// Leaves TimeManager alone, so one call gives one fixed step however much time has passed. It
// doesn't run kEndOfFrame calls; a test that needs those uses RunLoopFrame.
void RunScriptFrame()
{
    // Input phase, one fixed step, Update, the frame's delayed calls, LateUpdate, delayed calls again
    GetDelayedCallManager()->Update(DelayedCallManager::kRunAfterInput);
    GetFixedBehaviourManager()->Update();
    GetDelayedCallManager()->Update(DelayedCallManager::kRunFixedFrameRate);
    GetBehaviourManager()->Update();
    GetDelayedCallManager()->Update(DelayedCallManager::kRunDynamicFrameRate);
    GetLateBehaviourManager()->Update();
    // The second pass can pick up calls that LateUpdate has just queued, within the same frame.
    GetDelayedCallManager()->Update(DelayedCallManager::kRunDynamicFrameRate);
}

void RunLoopFrame()
{
    TimeManager* time = GetTimeManager();
    DelayedCallManager* calls = GetDelayedCallManager();
    // Time moves first because StepFixedTime decides from it how many fixed steps this frame owes:
    // none, one or several.
    time->Update();
    calls->Update(DelayedCallManager::kRunAfterInput);
    while (time->StepFixedTime())
    {
        GetFixedBehaviourManager()->Update();
        calls->Update(DelayedCallManager::kRunFixedFrameRate);
    }
    GetBehaviourManager()->Update();
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    GetLateBehaviourManager()->Update();
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    calls->Update(DelayedCallManager::kEndOfFrame);
}

dynamic_bitset MainAssemblyMask()
{
    dynamic_bitset mask;
    // The mask starts empty, so resize sets all three bits; clearing bit 1 leaves bits 0 and 2
    // set.
    mask.resize(3, true);
    mask[1] = false;
    return mask;
}

// Looks in the class Probes only, and picks an overload by its parameter count. Null means that
// the class or the method is missing, and no failure is recorded here.
MonoMethod* TestStaticMethod(char const* name, int parameters)
{
    MonoClass* probes = GetMonoManager()->GetMonoClass("Probes", "");
    return probes != nullptr ? mono_class_get_method_from_name(probes, name, parameters) : nullptr;
}

// Arguments follow mono_runtime_invoke: a value type is passed as the address of its value, a
// reference type as the object pointer itself. Their number also selects the overload. A void
// method gives null as well, so null alone doesn't prove a failure.
MonoObject* CallStaticProbe(char const* className, char const* method, std::vector<void*> arguments)
{
    MonoClass* klass = GetMonoManager()->GetMonoClass(className, "");
    MonoMethod* found = klass != nullptr ? mono_class_get_method_from_name(klass, method, static_cast<int>(arguments.size())) : nullptr;
    EXPECT_NE(found, nullptr) << className << "." << method;
    if (found == nullptr)
        return nullptr;
    // With this slot given, a managed exception is stored here instead of travelling on through
    // the native caller.
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(found, nullptr, arguments.empty() ? nullptr : arguments.data(), &exception);
    EXPECT_EQ(exception, nullptr) << className << "." << method;
    return exception == nullptr ? result : nullptr;
}

// The cast isn't checked, so the result must be a managed string. A failed call and an empty
// string both read as "".
std::string ProbeText(MonoObject* result)
{
    return result != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)) : std::string();
}

std::vector<std::string> ScriptLog::ScriptLines()
{
    std::vector<std::string> lines;
    for (LoggedMessage const& message : m_Recorder.Messages())
    {
        // The whole mode is compared, not single bits: 0x4400 passes, while 0x4401 or 0x0400 is
        // left out.
        if (message.mode == 0x4400 || message.mode == 0x4200 || message.mode == 0x4100)
            lines.push_back(message.message);
    }
    return lines;
}

std::vector<LoggedMessage> ScriptLog::Find(std::string const& text)
{
    std::vector<LoggedMessage> found;
    for (LoggedMessage const& message : m_Recorder.Messages())
    {
        // A case-sensitive substring match. A message holding the text twice is still found once,
        // and an empty text matches each message.
        if (message.message.find(text) != std::string::npos)
            found.push_back(message);
    }
    return found;
}

void ScriptHostTest::TearDown()
{
    // Ids are collected before anything is destroyed, since a pointer can't be followed once its
    // object has gone. Each entry of m_Objects must therefore still be alive when TearDown begins.
    std::vector<SInt32> ids;
    for (Object* object : m_Objects)
        ids.push_back(object->GetInstanceID());
    for (SInt32 id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr)
            continue;
        // Game objects go first, while the scripts of their behaviours still exist. The class is
        // tested because list order won't do: Behaviour notes the script ahead of its game object.
        if (object->IsDerivedFrom(ClassID(GameObject)))
            DestroyObject(object);
    }
    // Takes what is left, such as the scripts. Ids handled above now look up as null, so this
    // relies on DestroyObject accepting null.
    for (SInt32 id : ids)
        DestroyObject(Object::IDToPointer(id));
    // Delayed calls are dropped before the updates below, which are ordinary ones and would run
    // any behaviour still registered.
    GetDelayedCallManager()->ClearAll();
    // Apply the managers' pending removals
    GetBehaviourManager()->Update();
    GetFixedBehaviourManager()->Update();
    GetLateBehaviourManager()->Update();
}

MonoScript* ScriptHostTest::Script(char const* className)
{
    MonoScript* script = MakeTestScript(className);
    m_Objects.push_back(script);
    return script;
}

MonoBehaviour* ScriptHostTest::Behaviour(char const* gameObjectName, char const* className)
{
    // Script notes the new script itself, so it is cleaned up even when adding the behaviour
    // fails. The game object is noted rather than the behaviour, which goes with it.
    MonoBehaviour* behaviour = AddTestBehaviour(gameObjectName, Script(className));
    if (behaviour != nullptr)
        m_Objects.push_back(behaviour->GetGameObjectPtr());
    return behaviour;
}

Krelo::GameObject& ScriptHostTest::Make(char const* name, Vector3f const& position)
{
    // The component list ends at nullptr. "Transform" has to be in it, because the position is set
    // through that component without a check.
    Krelo::GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
    m_Objects.push_back(gameObject);
    gameObject->QueryComponent<Transform>()->SetPosition(position);
    return *gameObject;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests starts nothing
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    // A failed start returns 1 before any test runs, so the binary counts as failed rather than as
    // having passed nothing.
    if (!StartTestScriptHost(KRELO_MONO_TEST_DATA, kTestAssembly))
    {
        printf_console("   mono intialization failed\n");
        return 1;
    }

    // As in the player, the runtime is not torn down at exit (its clean-up waits for its threads)
    return RUN_ALL_TESTS();
}
