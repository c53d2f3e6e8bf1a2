// The engine's errors and warnings of a script's wrong call, across the binding groups: each is placed
// at the line of the innermost script frame that made the call, with the engine's own text and mode.

#include "tests/Mono/ManagedCalls.h"
#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Effects/LineRenderer.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
class ScriptCallPlaceTest : public ScriptHostTest
{
};

TEST_F(ScriptCallPlaceTest, AnEngineErrorOfAScriptsCallIsPlacedAtTheCallingLine)
{
    Krelo::GameObject& crate = Make("Crate", Vector3f(0, 1, 0));
    Add<BoxCollider>(crate);
    Rigidbody& body = Add<Rigidbody>(crate);
    LineRenderer& line = Add<LineRenderer>(crate);
    Animation& animation = Add<Animation>(crate);
    float const timeScale = GetTimeManager()->GetTimeScale();
    struct Case
    {
        char const* probe;
        Object* argument; // null: the probe takes none
        char const* message;
        int line; // of the call in ScriptCallProbes.cs
    };
    Case const cases[] = {
        {"Push", &body, "the vector is not finite (NaN or infinity) and was ignored", 9},
        {"Speed", &body, "the vector is not finite (NaN or infinity) and was ignored", 11},
        {"Move", crate.QueryComponent<Transform>(), "Invalid parameter because it was infinity or nan.", 13},
        {"Point", &line, "LineRenderer.SetPosition index out of bounds!", 15},
        {"Layer", &crate, "A game object can only be in one layer. The layer needs to be in the range [0...32]", 17},
        {"Fade", &animation, "The animation state nope could not be played because it couldn't be found!", 19},
        {"Scale", nullptr, "Time.timeScale is out of range. Needs to be between 0.01 and 100.", 21},
        {"Count", &line, "LineRenderer.SetVertexCount is too large. A line may not have more than 32760 points.", 23},
        {"Nested", &crate, "A game object can only be in one layer.", 30},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.probe);
        ScriptLog log;
        MonoObject* argument = c.argument != nullptr ? ObjectToMonoObjectImpl(c.argument) : nullptr;
        if (c.argument != nullptr)
            RunManaged("ScriptCallProbes", c.probe, {argument});
        else
            RunManaged("ScriptCallProbes", c.probe, {});
        std::vector<LoggedMessage> const found = log.Find(c.message);
        ASSERT_FALSE(found.empty()) << (log.Messages().empty() ? "nothing logged" : log.Messages()[0].message);
        EXPECT_EQ("ScriptCallProbes.cs", found[0].file);
        EXPECT_EQ(c.line, found[0].line);
        EXPECT_EQ(kModeError, found[0].mode);
    }
    EXPECT_EQ(0u, crate.GetLayer());
    EXPECT_EQ(timeScale, GetTimeManager()->GetTimeScale());
    // The same error from the engine's own code, with no script's call running, keeps the engine's place
    ScriptLog log;
    crate.SetLayer(40);
    std::vector<LoggedMessage> const found = log.Find("A game object can only be in one layer.");
    ASSERT_EQ(1u, found.size());
    EXPECT_NE(std::string::npos, found[0].file.find("GameObject.cpp")) << found[0].file;
}
} // namespace
