// The animation tests' engine: every class the tool links, the class initialisers and messages, once
// for the binary.

#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "tools/kdata/Kdata.h"

#include <gtest/gtest.h>

namespace
{
class AnimationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Every class the tool writes.
        StartEngine(EngineStart{{&kdata::RegisterWrittenClasses}, {}});
    }
};

::testing::Environment* const gAnimationEnvironment = ::testing::AddGlobalTestEnvironment(new AnimationEnvironment);
} // namespace
