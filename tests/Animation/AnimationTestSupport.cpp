// The animation tests' engine: every class the tool links, the class initialisers and messages, once
// for the binary.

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
        kdata::EnsureEngineClasses();
        Object::InitializeAllClasses();
        Krelo::GameObject::InitializeMessageIdentifiers();
        ManagerContext::InitializeClasses();
        RegisterDefaultTagsAndLayerMasks();
        Object::CallInitializeClass();
        Krelo::GameObject::InitializeMessageHandlers();
    }
};

::testing::Environment* const gAnimationEnvironment = ::testing::AddGlobalTestEnvironment(new AnimationEnvironment);
} // namespace
