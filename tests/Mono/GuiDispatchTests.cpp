// The behaviours' side of the immediate-mode GUI: registration with the GUI manager's list while
// enabled, the GUI pass of one event (Start first, the event as the pass's current event, used or
// not, exceptions logged), the input-event call of static GUI methods, and the GUI manager delivering
// queued events (a layout pass first) and the repaint to real scripts; the passes' reused managed events.

#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/GUI/GUIHooks.h"
#include "Runtime/GUI/GUIManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Misc/SubsystemHooks.h"

#include <algorithm>

namespace
{
std::vector<Object*> gGUIScripts;

class GuiDispatchTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        gGUIScripts.clear();
        GetSubsystemHooks().guiAddScript = [](Object& behaviour) { gGUIScripts.push_back(&behaviour); };
        GetSubsystemHooks().guiRemoveScript = [](Object& behaviour) {
            gGUIScripts.erase(std::remove(gGUIScripts.begin(), gGUIScripts.end(), &behaviour), gGUIScripts.end());
        };
    }
    void TearDown() override
    {
        ScriptHostTest::TearDown();
        GetSubsystemHooks().guiAddScript = nullptr;
        GetSubsystemHooks().guiRemoveScript = nullptr;
    }
    static InputEvent Event(int type, int button)
    {
        InputEvent event;
        event.Init();
        event.type = type;
        event.button = button;
        event.mousePosition = Vector2f(5, 6);
        return event;
    }
    static MonoMethod* Static(char const* name, int parameters)
    {
        MonoClass* statics = GetMonoManager()->GetMonoClass("GuiStatics", "");
        return statics != nullptr ? mono_class_get_method_from_name(statics, name, parameters) : nullptr;
    }
};

TEST_F(GuiDispatchTest, OnGUIRunsWithTheEventAndReportsItsUse)
{
    MonoBehaviour* gui = Behaviour("Panel", "GuiProbe");
    MonoBehaviour* plain = Behaviour("Plain", "OrderProbe");
    // Only behaviours with OnGUI join the GUI manager's list, while enabled
    EXPECT_EQ(gGUIScripts, (std::vector<Object*>{gui}));

    struct Case
    {
        int button;
        bool used;
        std::vector<std::string> lines;
    };
    Case const cases[] = {
        {0, false, {"Panel:Start", "Panel:OnGUI 0 5,6 0"}},
        {1, true, {"Panel:OnGUI 0 5,6 1"}},
        {2, false, {"Panel:OnGUI 0 5,6 2"}},
    };
    for (Case const& c : cases)
    {
        ScriptLog log;
        EXPECT_EQ(gui->DoGUI(Event(InputEvent::kMouseDown, c.button), 1, 0, 0, 0), c.used) << c.button;
        EXPECT_EQ(log.ScriptLines(), c.lines) << c.button;
        EXPECT_EQ(log.Find("gui boom").empty(), c.button != 2) << c.button;
    }
    EXPECT_FALSE(plain->DoGUI(Event(InputEvent::kRepaint, 0), 1, 0, 0, 0));

    gui->SetEnabled(false);
    EXPECT_TRUE(gGUIScripts.empty());
}

TEST_F(GuiDispatchTest, StaticInputEventMethods)
{
    // Called twice, as layout and then as the event itself
    ScriptLog log;
    int tag = 7;
    void* arguments[] = {&tag};
    EXPECT_FALSE(MonoBehaviour::CallStaticLayoutedInputEventMethod(Static("Layouted", 1), Event(InputEvent::kMouseUp, 0), 0, arguments));
    EXPECT_EQ(log.ScriptLines(), (std::vector<std::string>{"Layouted 8 7", "Layouted 1 7"}));

    // A returned value goes to the result buffer; a method with parameters needs arguments
    int answer = 0;
    EXPECT_TRUE(MonoBehaviour::DoCallInputEventMethod(Static("Answer", 0), nullptr, nullptr, Event(InputEvent::kMouseDown, 4), 0,
                                                      1, 0, 0, nullptr, &answer, sizeof(answer)));
    EXPECT_EQ(answer, 40);
    EXPECT_FALSE(MonoBehaviour::DoCallInputEventMethod(Static("NeedsArgument", 1), nullptr, nullptr, Event(InputEvent::kMouseDown, 0),
                                                       0, 1, 0, 0, nullptr, nullptr, 0));
    EXPECT_FALSE(log.Find("Trying to call input method with no parameters but method requires parameters").empty());
    EXPECT_FALSE(MonoBehaviour::DoCallInputEventMethod(nullptr, nullptr, nullptr, Event(0, 0), 0, 1, 0, 0, nullptr, nullptr, 0));
}

// A pass's managed event is made once per nesting depth and refilled: the same object for passes one
// after another, another one for a pass inside a pass, each holding its own event's values.
TEST_F(GuiDispatchTest, PassEventsAreReusedPerNestingDepthAndRefilled)
{
    MonoClass* eventClass = GetMonoManager()->GetCommonClasses().event;
    ASSERT_NE(eventClass, nullptr);
    MonoObject* outer = AcquireManagedPassEvent(eventClass, Event(InputEvent::kMouseDown, 1));
    ASSERT_NE(outer, nullptr);
    MonoObject* inner = AcquireManagedPassEvent(eventClass, Event(InputEvent::kRepaint, 2));
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner, outer);
    InputEvent read;
    ReadManagedInputEvent(outer, read);
    EXPECT_EQ(read.type, InputEvent::kMouseDown);
    EXPECT_EQ(read.button, 1);
    ReadManagedInputEvent(inner, read);
    EXPECT_EQ(read.type, InputEvent::kRepaint);
    EXPECT_EQ(read.button, 2);
    ReleaseManagedPassEvent();
    ReleaseManagedPassEvent();

    // The next pass refills the outer object, a used type included.
    InputEvent used = Event(12, 3);
    WriteManagedInputEvent(outer, used);
    EXPECT_EQ(AcquireManagedPassEvent(eventClass, Event(InputEvent::kMouseUp, 0)), outer);
    EXPECT_EQ(GetManagedInputEventType(outer), InputEvent::kMouseUp);
    ReadManagedInputEvent(outer, read);
    EXPECT_EQ(read.button, 0);
    ReleaseManagedPassEvent();

    // A command goes with its event only: the next pass's event has none.
    InputEvent command = Event(InputEvent::kMouseDown, 0);
    command.SetCommandName("Copy");
    for (InputEvent const* next : {&command, &used, &command})
    {
        ASSERT_EQ(AcquireManagedPassEvent(eventClass, *next), outer);
        ReadManagedInputEvent(outer, read);
        EXPECT_STREQ(read.GetCommandName() != nullptr ? read.GetCommandName() : "(none)",
                     next->GetCommandName() != nullptr ? next->GetCommandName() : "(none)");
        ReleaseManagedPassEvent();
    }
}

// The real GUI hooks in place of the recording ones.
class GuiManagerScriptTest : public GuiDispatchTest
{
protected:
    void SetUp() override
    {
        GetGUIManager().Reset();
        InstallGUIHooks();
    }
    void TearDown() override
    {
        GuiDispatchTest::TearDown();
        GetGUIManager().Reset();
        UninstallGUIHooks();
    }
};

TEST_F(GuiManagerScriptTest, QueuedEventsReachOnGUIWithLayoutFirstAndTheRepaintLast)
{
    Behaviour("Panel", "GuiProbe");
    Behaviour("Plain", "OrderProbe");
    ScriptLog log;
    GetGUIManager().QueueEvent(Event(InputEvent::kMouseDown, 1));
    GetGUIManager().SendQueuedEvents();
    GetGUIManager().Repaint();
    std::vector<std::string> lines;
    for (std::string const& line : log.ScriptLines())
        if (line.find("Panel:") == 0)
            lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"Panel:Start", "Panel:OnGUI 8 5,6 1", "Panel:OnGUI 0 5,6 1", "Panel:OnGUI 8 5,6 1",
                                                "Panel:OnGUI 7 5,6 1"}));
    // The script used the mouse-down; the repaint cleared the flag again.
    EXPECT_FALSE(GUIManager::GetMouseUsed());
    GetGUIManager().QueueEvent(Event(InputEvent::kMouseDown, 1));
    GetGUIManager().SendQueuedEvents();
    EXPECT_TRUE(GUIManager::GetMouseUsed());
}
} // namespace
