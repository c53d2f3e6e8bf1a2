#pragma once

// What the player tests share: a trace that recording fakes of the device, the subsystem hooks and
// the managers write to; a component that records the player's messages; and a fixture that builds a
// bundle with kdata and starts the player on it (the device a fake, the clock virtual, the
// preferences in a temporary folder, the process exit caught).

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/Player/Player.h"
#include "tests/Serialize/DataFileTestUtility.h"
#include "tools/kdata/Kdata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern std::vector<std::string> gTrace;

// Records "OnApplicationPause true", "OnApplicationQuit" and "OnLevelWasLoaded 1" into gTrace; a
// listener whose cancelQuit is set clears the quit flag when told to quit.
class AudioListener : public Krelo::Component
{
public:
    REGISTER_DERIVED_CLASS(AudioListener, Krelo::Component)
    explicit AudioListener(ObjectCreationMode mode);
    static void InitializeClass();
    void Pause(bool pause);
    void Quit();
    void LevelWasLoaded(int level);
    static bool cancelQuit;
};

// Every entry of the subsystem hooks and the device entries record their name.
void InstallRecordingHooks();
void ClearHooks();

// Thrown by the fixture's exit function.
struct ProcessExit
{
    int status;
};

// A game object named name with a transform and a listener, file IDs first, first + 1, first + 2.
kdata::Json ListenerObjects(std::string const& name, int first);

class PlayerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the bundle of the description into the bundle folder.
    void BuildBundle(kdata::Json const& description);
    void WriteBundleFiles(std::vector<std::pair<std::string, std::vector<UInt8>>> const& files);
    // A bundle of two levels: "Main.scene" (game object "Menu") and "Course.scene" (game object
    // "Course").
    kdata::Json TwoLevels();
    // KreloInitApplication on the bundle; the console output; the exit status or -1.
    int Start(std::string* console = nullptr);
    // One 1/60 s tick as the shell runs it.
    void Tick();

    Krelo::GameObject* Find(std::string const& name);

    TempFolder bundle;
    TempFolder prefs;
    int deviceInitializations = 0;
    bool started = false;

private:
    std::string m_OldDirectory;
};
