// The device and input script API as a script reads it: touches, the simulated mouse, accelerometer
// samples, index and key-code errors, preferences, device texts and switches.

#include "PlatformDependent/iPhonePlayer/Input/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/ScreenManager.h"
#include "tests/Mono/MonoTestSupport.h"

#include <cstdlib>

namespace
{
std::string DeviceProbe(char const* name)
{
    MonoClass* probes = GetMonoManager()->GetMonoClass("InputProbes", "");
    EXPECT_NE(nullptr, probes);
    MonoMethod* method = probes != nullptr ? mono_class_get_method_from_name(probes, name, 0) : nullptr;
    EXPECT_NE(nullptr, method) << name;
    if (method == nullptr)
        return std::string();
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, nullptr, &exception);
    EXPECT_EQ(nullptr, exception) << name;
    return exception == nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)) : std::string();
}

class DeviceInputApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/krelo-inputapi-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        PlayerPrefs::OpenStore(folder + "/game.prefs");
        GetScreenManager().m_Portrait = true;
        input = new InputManager(kObjectCreationDefault);
        input->Reset();
        GetManagerContext().m_Managers[ManagerContext::kInputManager] = input;
        iphone::InputInit();
    }
    void TearDown() override
    {
        iphone::InputShutdown();
        GetManagerContext().m_Managers[ManagerContext::kInputManager] = nullptr;
        DestroyObject(input);
        PlayerPrefs::OpenStore(folder + "/unused.prefs");
        ASSERT_EQ(0, system(("rm -rf '" + folder + "'").c_str()));
    }
    void Frame()
    {
        input->InputEndFrame();
        iphone::InputProcess();
    }

    std::string folder;
    InputManager* input = nullptr;
};

TEST_F(DeviceInputApiTest, TouchesAndTheSimulatedMouse)
{
    Frame();
    EXPECT_EQ("count 0; mouse FalseFalseFalse (0,0,0) fire1 False any FalseFalse", DeviceProbe("Touches"));
    // Two fingers in slots 0 and 1, then the first lifts: indices follow the visible slots.
    KreloTouch both[] = {{1, 0, 10, 20, 1, 1.0}, {2, 0, 30, 40, 1, 1.0}};
    iphone::OnProcessTouchEvents(both, 2, both, 2);
    Frame();
    EXPECT_EQ("count 2; 0 Began (10,460) d(0,0) dt 0 taps 1; 1 Began (30,440) d(0,0) dt 0 taps 1;"
              " mouse TrueTrueTrue (20,450,0) fire1 True any TrueTrue",
              DeviceProbe("Touches"));
    KreloTouch moved[] = {{1, 3, 10, 20, 1, 1.5}, {2, 1, 34, 37, 1, 1.25}};
    iphone::OnProcessTouchEvents(moved, 2, moved, 2);
    Frame();
    EXPECT_EQ("count 2; 0 Ended (10,460) d(0,0) dt 0.5 taps 1; 1 Moved (34,443) d(4,3) dt 0.25 taps 1;"
              " mouse TrueFalseFalse (34,443,0) fire1 True any TrueFalse",
              DeviceProbe("Touches"));
    KreloTouch third[] = {{3, 0, 0, 0, 1, 2.0}, {2, 2, 34, 37, 1, 1.25}};
    iphone::OnProcessTouchEvents(third, 1, third, 2);
    Frame();
    EXPECT_EQ("count 2; 0 Began (0,480) d(0,0) dt 0 taps 1; 1 Stationary (34,443) d(0,0) dt 0.25 taps 1;"
              " mouse TrueTrueTrue (17,461.5,0) fire1 True any TrueTrue",
              DeviceProbe("Touches"));
}

TEST_F(DeviceInputApiTest, AccelerationAndErrors)
{
    EXPECT_EQ("(0,0,0) events 0", DeviceProbe("Acceleration"));
    iphone::OnDidAccelerate(Vector3f(0.25f, -0.5f, -1.0f), 3.0);
    Frame();
    iphone::OnDidAccelerate(Vector3f(0.5f, -0.5f, -1.0f), 3.25);
    iphone::OnDidAccelerate(Vector3f(0.75f, -0.5f, -1.0f), 3.5);
    Frame();
    EXPECT_EQ("(0.75,-0.5,-1) events 2 0.5@0.25 0.75@0.25", DeviceProbe("Acceleration"));
    EXPECT_EQ("KreloException: Index out of bounds. | KreloException: Index out of bounds. | "
              "KreloException: Index out of bounds. | KreloException: Invalid KeyCode enum. | "
              "KreloException: Invalid KeyCode enum. | KreloException: Invalid KeyCode enum. | "
              "KreloException: Input Key named: no such key is unknown | False | False | False | False | 0",
              DeviceProbe("Errors"));
}

TEST_F(DeviceInputApiTest, PreferencesDeviceTextsAndSwitches)
{
    EXPECT_EQ("42 0.5 Zoë True 7 1.5 none 0 False", DeviceProbe("Preferences"));
    PlayerPrefs::Sync();
    EXPECT_EQ(1, PlayerPrefs::HasKey("name"));
    EXPECT_EQ("Krelo Linux player | Linux | 36 | True | True | OS X ARMv6 1 64 | 8 1.0.1f3 TrueFalseTrue | "
              "0 Default -1 5 | Unknown",
              DeviceProbe("Device"));
    EXPECT_EQ("False False False True", DeviceProbe("Switches"));
    EXPECT_TRUE(GetScreenManager().m_Portrait);
    EXPECT_EQ(320, PlayerPrefs::GetInt("Screenmanager Resolution Width"));
}
} // namespace
