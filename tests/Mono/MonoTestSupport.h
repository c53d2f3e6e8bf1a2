#pragma once

// The script host's tests share one runtime for the binary: the engine classes, the managers of a
// player and a MonoManager whose assemblies are the engine's and the test scripts' (TestScripts.dll).

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "tests/Utilities/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

char const* const kTestAssembly = "TestScripts.dll";

// A script asset of a test script class, bound.
MonoScript* MakeTestScript(char const* className);
// A game object with a Transform and a behaviour of the script.
MonoBehaviour* AddTestBehaviour(char const* gameObjectName, MonoScript* script);
// One frame of the player loop's script steps: fixed step, Update, LateUpdate with the delayed calls
// between them.
void RunScriptFrame();
// One pass of the player loop's script steps with time: time (one frame, its fixed steps), input-phase
// calls, fixed steps with their calls, Update, frame calls, LateUpdate, frame calls, end-of-frame calls.
void RunLoopFrame();
// The index of the main MonoManager's test assembly.
dynamic_bitset MainAssemblyMask();
MonoMethod* TestStaticMethod(char const* name, int parameters);
// Runs a static method of a test script class; the result, or null (and a failure) when the method is
// missing or raised.
MonoObject* CallStaticProbe(char const* className, char const* method, std::vector<void*> arguments);
// The text of a managed string result ("" for null).
std::string ProbeText(MonoObject* result);

// The texts of the script log lines (modes 0x4400, 0x4200, 0x4100) and of all messages.
class ScriptLog
{
public:
    std::vector<std::string> ScriptLines();
    std::vector<LoggedMessage> Messages() { return m_Recorder.Messages(); }
    // Messages containing text.
    std::vector<LoggedMessage> Find(std::string const& text);

private:
    LogRecorder m_Recorder;
};

// Destroys the test's game objects and scripts at the end.
class ScriptHostTest : public ::testing::Test
{
protected:
    void TearDown() override;
    MonoScript* Script(char const* className);
    MonoBehaviour* Behaviour(char const* gameObjectName, char const* className);
    // A game object at the position, destroyed at the end.
    Krelo::GameObject& Make(char const* name, Vector3f const& position);
    template <class T> T& Add(Krelo::GameObject& gameObject)
    {
        std::string error;
        Krelo::Component* component = AddComponent(gameObject, T::GetClassIDStatic(), nullptr, &error);
        EXPECT_NE(component, nullptr) << error;
        return *static_cast<T*>(component);
    }

    std::vector<Object*> m_Objects;
};
