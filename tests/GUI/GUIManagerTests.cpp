// The GUI manager's delivery: raw scripts first in instance-ID order, layout scripts sorted by the depth
// their layout call reports (input front to back, stopped by a used event; repaint back to front to every
// script), the windows' place, keyboard focus, the mouse-used flag, queueing and registration changes.

#include "Runtime/GUI/GUIManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "tests/Render/RenderTestSupport.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{
// What each fake script does: its depth, whether it uses layout, has a focusable control, uses events.
struct ScriptPlan
{
    int depth = 1;
    bool layout = true;
    bool focusable = false;
    bool usesInput = false;
    int moveFocus = 0;
    // Takes up a pending focus move, as the managed pass of the script given focus does.
    bool clearsFocusMove = false;
};

std::map<SInt32, ScriptPlan> gPlans;
std::map<SInt32, std::string> gNames;
std::vector<std::string> gCalls;
bool gWindowsUse = false;

std::string TypeName(int type)
{
    switch (type)
    {
    case 0: return "down";
    case 1: return "up";
    case 4: return "key";
    case 7: return "repaint";
    case 8: return "layout";
    default: return std::to_string(type);
    }
}

bool FakeDoGUI(MonoBehaviour& script, InputEvent& event, bool beginLayout, bool, bool endWindows, int)
{
    const ScriptPlan& plan = gPlans[script.GetInstanceID()];
    gCalls.push_back(gNames[script.GetInstanceID()] + " " + TypeName(event.type) + (beginLayout ? "" : " raw") +
                     (endWindows ? " +windows" : ""));
    if (event.type == InputEvent::kLayout)
    {
        GUIManager::SetCurrentDepth(plan.depth);
        GUIManager::SetHasKeyboardControl(plan.focusable);
        return false;
    }
    if (plan.moveFocus != 0 && event.type == 4)
        GUIManager::SetKeyboardDirection(plan.moveFocus);
    if (plan.clearsFocusMove)
        GUIManager::SetKeyboardDirection(0);
    return plan.usesInput && event.type != InputEvent::kRepaint;
}

bool FakeUsesLayout(MonoBehaviour& script)
{
    return gPlans[script.GetInstanceID()].layout;
}

std::vector<int> gForgotten;
void FakeForgetScript(int instanceID)
{
    gForgotten.push_back(instanceID);
}

bool FakeBeginWindows(InputEvent& event, int)
{
    gCalls.push_back("windows " + TypeName(event.type));
    return gWindowsUse && event.type != InputEvent::kLayout;
}

class GUIManagerTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        gPlans.clear();
        gNames.clear();
        gCalls.clear();
        gWindowsUse = false;
        GUIScriptCalls calls;
        calls.doGUI = &FakeDoGUI;
        calls.usesLayout = &FakeUsesLayout;
        calls.beginWindows = &FakeBeginWindows;
        calls.forgetScript = &FakeForgetScript;
        gForgotten.clear();
        GUIManager::SetScriptCalls(calls);
        GetGUIManager().Reset();
    }
    void TearDown() override
    {
        GetGUIManager().Reset();
        GUIManager::SetScriptCalls(GUIScriptCalls());
        RenderTest::TearDown();
    }
    // Registered behaviours, the specs given to them in ascending instance-ID order (the order the
    // manager keeps them in).
    std::vector<MonoBehaviour*> Scripts(std::vector<std::pair<std::string, ScriptPlan>> const& specs)
    {
        std::vector<MonoBehaviour*> scripts;
        for (size_t i = 0; i < specs.size(); ++i)
        {
            scripts.push_back(static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour))));
            m_Objects.push_back(scripts.back());
        }
        std::sort(scripts.begin(), scripts.end(),
                  [](MonoBehaviour* a, MonoBehaviour* b) { return a->GetInstanceID() < b->GetInstanceID(); });
        for (size_t i = 0; i < specs.size(); ++i)
        {
            gNames[scripts[i]->GetInstanceID()] = specs[i].first;
            gPlans[scripts[i]->GetInstanceID()] = specs[i].second;
            GetGUIManager().AddGUIScript(scripts[i]);
        }
        return scripts;
    }
    MonoBehaviour* Script(std::string const& name, ScriptPlan plan) { return Scripts({{name, plan}}).front(); }
    static InputEvent Event(int type)
    {
        InputEvent event;
        event.Init();
        event.type = type;
        event.mousePosition = Vector2f(3, 4);
        return event;
    }
    std::vector<std::string> Deliver(int type)
    {
        gCalls.clear();
        InputEvent event = Event(type);
        if (type == InputEvent::kRepaint)
            GetGUIManager().Repaint();
        else
        {
            GetGUIManager().QueueEvent(event);
            GetGUIManager().SendQueuedEvents();
        }
        return gCalls;
    }
    static ScriptPlan Plan(int depth, bool usesInput = false, bool layout = true)
    {
        ScriptPlan plan;
        plan.depth = depth;
        plan.usesInput = usesInput;
        plan.layout = layout;
        return plan;
    }
};
} // namespace

TEST_F(GUIManagerTest, NoScriptCallsNothingAndClearsTheMouseFlag)
{
    GUIManager::SetMouseUsed(true);
    EXPECT_TRUE(Deliver(0).empty());
    EXPECT_FALSE(GUIManager::GetMouseUsed());
}

TEST_F(GUIManagerTest, RawScriptsGetEveryEventInInstanceOrderAndNeverWindows)
{
    Scripts({{"a", Plan(1, true, false)}, {"b", Plan(-5, true, false)}});
    GUIManager::SetMouseUsed(true);
    EXPECT_EQ(Deliver(0), (std::vector<std::string>{"a down raw", "b down raw"}));
    EXPECT_EQ(Deliver(7), (std::vector<std::string>{"a repaint raw", "b repaint raw"}));
    // The dispatch never touches the flag when no script uses layout.
    EXPECT_TRUE(GUIManager::GetMouseUsed());
}

TEST_F(GUIManagerTest, DepthOrdersInputFrontToBackAndRepaintBackToFront)
{
    // Instance-ID order: back, front, middle, mid2 (same depth as middle), raw.
    Scripts({{"back", Plan(10)}, {"front", Plan(-3)}, {"middle", Plan(2)}, {"mid2", Plan(2)}, {"raw", Plan(0, false, false)}});
    // Layout in instance-ID order (the last call ends the windows), then input front to back, the
    // windows in front of the first script of positive depth; equal depths keep instance-ID order.
    EXPECT_EQ(Deliver(4), (std::vector<std::string>{"raw key raw", "windows layout", "back layout", "front layout",
                                                     "middle layout", "mid2 layout +windows", "front key", "windows key",
                                                     "middle key +windows", "mid2 key", "back key"}));
    // Repaint: windows first, then back to front with the windows ended behind the front-most of depth <= 0.
    EXPECT_EQ(Deliver(7), (std::vector<std::string>{"raw repaint raw", "windows layout", "back layout", "front layout",
                                                     "middle layout", "mid2 layout +windows", "windows repaint", "back repaint",
                                                     "mid2 repaint", "middle repaint +windows", "front repaint"}));
}

TEST_F(GUIManagerTest, WindowsSitFrontMostWhenEveryDepthIsPositiveAndBehindTheFrontWhenNone)
{
    struct Case
    {
        int depthA, depthB;
        std::vector<std::string> input, repaint;
    };
    const std::vector<Case> cases = {
        {1, 2, {"windows down", "a down +windows", "b down"}, {"windows repaint", "b repaint", "a repaint +windows"}},
        {0, -1, {"b down", "windows down", "a down +windows"}, {"windows repaint", "a repaint +windows", "b repaint"}},
    };
    for (Case const& c : cases)
    {
        GetGUIManager().Reset();
        for (Object* o : m_Objects)
            DestroyObject(o);
        m_Objects.clear();
        Scripts({{"a", Plan(c.depthA)}, {"b", Plan(c.depthB)}});
        std::vector<std::string> input = Deliver(0), repaint = Deliver(7);
        input.erase(input.begin(), input.begin() + 3);
        repaint.erase(repaint.begin(), repaint.begin() + 3);
        EXPECT_EQ(input, c.input) << c.depthA << " " << c.depthB;
        EXPECT_EQ(repaint, c.repaint) << c.depthA << " " << c.depthB;
    }
}

TEST_F(GUIManagerTest, UsedMouseDownStopsTheScriptsBehindAndMarksTheMouseUntilTheNextButtonOrRepaint)
{
    MonoBehaviour* front = Scripts({{"back", Plan(5)}, {"front", Plan(-1, true)}})[1];
    std::vector<std::string> calls = Deliver(0);
    EXPECT_EQ(calls.back(), "front down");
    EXPECT_TRUE(GUIManager::GetMouseUsed());
    // A drag leaves the flag as the scripts left it.
    Deliver(3);
    EXPECT_TRUE(GUIManager::GetMouseUsed());
    // A repaint reaches every script even though the front one uses events, and clears the flag.
    calls = Deliver(7);
    EXPECT_EQ(calls.back(), "front repaint");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "back repaint +windows"), calls.end());
    EXPECT_FALSE(GUIManager::GetMouseUsed());
    // Windows that use the event stop the walk before the script they stand in front of.
    gPlans[front->GetInstanceID()].usesInput = false;
    gWindowsUse = true;
    calls = Deliver(1);
    EXPECT_EQ(calls.back(), "windows up");
    EXPECT_TRUE(GUIManager::GetMouseUsed());
}

TEST_F(GUIManagerTest, KeyboardFocusFallsToTheFrontAndMovesToTheNextFocusableScript)
{
    ScriptPlan frontPlan = Plan(1);
    frontPlan.focusable = true;
    frontPlan.moveFocus = -1;
    ScriptPlan middlePlan = Plan(2);
    middlePlan.focusable = true;
    middlePlan.clearsFocusMove = true;
    const std::vector<MonoBehaviour*> scripts = Scripts({{"back", Plan(3)}, {"front", frontPlan}, {"middle", middlePlan}});
    MonoBehaviour* front = scripts[1];
    MonoBehaviour* middle = scripts[2];
    // No focus yet: the front-most script takes it at the next event.
    Deliver(0);
    EXPECT_EQ(GUIManager::GetKeyboardScriptInstanceID(), front->GetInstanceID());
    // A backward move from the front wraps round to the back script, which is skipped (not focusable),
    // and stops at the middle one.
    Deliver(4);
    EXPECT_EQ(GUIManager::GetKeyboardScriptInstanceID(), middle->GetInstanceID());
    // An unregistered focus holder hands focus to the front at the next event.
    GUIManager::SetKeyboardDirection(0);
    GetGUIManager().RemoveGUIScript(middle);
    Deliver(0);
    EXPECT_EQ(GUIManager::GetKeyboardScriptInstanceID(), front->GetInstanceID());
}

TEST_F(GUIManagerTest, SingleFocusableScriptKeepsFocusOnAForwardMove)
{
    ScriptPlan plan = Plan(1);
    plan.focusable = true;
    MonoBehaviour* only = Script("only", plan);
    GUIManager::SetKeyboardDirection(1);
    Deliver(4);
    EXPECT_EQ(GUIManager::GetKeyboardScriptInstanceID(), only->GetInstanceID());
}

TEST_F(GUIManagerTest, RegistrationChangesApplyInOrderAtTheNextDelivery)
{
    MonoBehaviour* a = Script("a", Plan(1, false, false));
    GetGUIManager().AddGUIScript(a);
    EXPECT_EQ(Deliver(0), (std::vector<std::string>{"a down raw"}));
    // Remove then add: registered; add then remove: not.
    GetGUIManager().RemoveGUIScript(a);
    GetGUIManager().AddGUIScript(a);
    EXPECT_EQ(Deliver(0).size(), 1u);
    GetGUIManager().AddGUIScript(a);
    GetGUIManager().RemoveGUIScript(a);
    EXPECT_TRUE(Deliver(0).empty());
}

TEST_F(GUIManagerTest, DestroyedScriptsAreSkippedAndIgnoredEventsNeverQueue)
{
    MonoBehaviour* b = Scripts({{"a", Plan(1)}, {"b", Plan(2)}})[1];
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), b));
    DestroyObject(b);
    EXPECT_EQ(Deliver(0), (std::vector<std::string>{"windows layout", "a layout +windows", "windows down", "a down +windows"}));

    InputEvent moved = Event(2);
    moved.mousePosition = Vector2f(40, 50);
    GetGUIManager().QueueEvent(moved);
    InputEvent ignored = Event(InputEvent::kIgnore);
    ignored.mousePosition = Vector2f(99, 99);
    GetGUIManager().QueueEvent(ignored);
    EXPECT_EQ(GetGUIManager().GetQueuedEventCount(), 1u);
    // The repaint is made from the last queued event.
    EXPECT_EQ(GUIManager::GetLastEvent().mousePosition, Vector2f(40, 50));
    GetGUIManager().SendQueuedEvents();
    EXPECT_EQ(GetGUIManager().GetQueuedEventCount(), 0u);
}

// The managed GUI forgets a script at the first delivery after it left the set destroyed; a script that
// only left (disabled) is forgotten once destroyed, and one that came back never is.
TEST_F(GUIManagerTest, DestroyedScriptsAreForgottenOnce)
{
    std::vector<MonoBehaviour*> scripts = Scripts({{"a", Plan(1)}, {"b", Plan(1)}, {"c", Plan(1)}});
    const int a = scripts[0]->GetInstanceID(), b = scripts[1]->GetInstanceID();
    for (MonoBehaviour* script : scripts)
        GetGUIManager().RemoveGUIScript(script);
    GetGUIManager().AddGUIScript(scripts[2]);
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), scripts[0]));
    DestroyObject(scripts[0]);
    Deliver(0);
    EXPECT_EQ(gForgotten, (std::vector<int>{a}));
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), scripts[1]));
    DestroyObject(scripts[1]);
    Deliver(InputEvent::kRepaint);
    Deliver(0);
    EXPECT_EQ(gForgotten, (std::vector<int>{a, b}));
}
