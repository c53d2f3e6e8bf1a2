// A later start of the engine core in a started program: its classes join the registry, its answers are
// installed before the registry is built and its initialisers run, and what an earlier start set stays.

#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "tests/BaseClasses/BaseTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A class ID no library or stand-in of this program takes.
int const kProbeClassID = 2001;
std::vector<std::string> gSteps;

// The probe's RegisterClass: each build of the registry calls it.
void RegisterProbeClass()
{
    gSteps.push_back("build");
    Object::RegisterClass(kProbeClassID, ClassID(Object), "EngineStartProbe", "engine start probe",
                          static_cast<int>(sizeof(Object)), nullptr, true);
}

void InitializeProbeClass()
{
    gSteps.push_back("initialize");
}

void RegisterProbeLibrary()
{
    gSteps.push_back("register");
    static bool const registered =
        (RegisterInitializeClassCallback(kProbeClassID, &RegisterProbeClass, &InitializeProbeClass, nullptr), true);
    (void)registered;
}

void InstallProbeAnswer()
{
    gSteps.push_back("answer");
}

void RegisterNothing() {}

using Steps = std::vector<std::string>;
} // namespace

TEST(EngineStart, BuildsTheRegistryOnlyForANewRegistrationAndInitialisesOncePerBuild)
{
    LogCapture log;
    RegisterTag(1000, "Probe tag");

    StartEngine(EngineStart{{&RegisterProbeLibrary}, {&InstallProbeAnswer}, kEngineStartRegistry});
    EXPECT_EQ(gSteps, (Steps{"register", "answer", "build"}));
    EXPECT_NE(Object::ClassIDToRTTI(kProbeClassID), nullptr);
    EXPECT_TRUE(Object::IsDerivedFromClassID(kProbeClassID, ClassID(Object)));
    // The default tags were named by the first start only: a tag added since is kept.
    EXPECT_EQ(StringToTag("Probe tag"), 1000);
    EXPECT_EQ(StringToTag("MainCamera"), 5);

    struct Case
    {
        char const* what;
        EngineStart start;
        Steps steps;
    };
    Case const cases[] = {
        {"the same registration again", EngineStart{{&RegisterProbeLibrary}, {&InstallProbeAnswer}, kEngineStartRegistry},
         Steps{"register", "answer"}},
        {"a registration new to the registry", EngineStart{{&RegisterNothing}, {}, kEngineStartRegistry}, Steps{"build"}},
        {"the initialisers of that build", EngineStart{{}, {}, kEngineStartInitialized}, Steps{"initialize"}},
        {"the initialisers of the same build again", EngineStart{{}, {&InstallProbeAnswer}, kEngineStartInitialized}, Steps{"answer"}},
    };
    for (Case const& c : cases)
    {
        gSteps.clear();
        StartEngine(c.start);
        EXPECT_EQ(gSteps, c.steps) << c.what;
    }
    EXPECT_EQ(StringToTag("Probe tag"), 1000);
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().message;
}
