// The GUI manager with real scripts: behaviours with OnGUI register through the script host's hooks, a
// queued event reaches them as a layout pass and then the event itself, a used mouse-down marks the mouse,
// and the repaint is made from the last queued event.

#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/GUI/GUIHooks.h"
#include "Runtime/GUI/GUIManager.h"
#include "Runtime/Input/InputEvent.h"

namespace
{
class GuiManagerScriptTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        GetGUIManager().Reset();
        InstallGUIHooks();
    }
    void TearDown() override
    {
        ScriptHostTest::TearDown();
        GetGUIManager().Reset();
        UninstallGUIHooks();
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
};
} // namespace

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
