#pragma once

// The immediate-mode GUI's dispatcher: the set of behaviours with a GUI method, the queue of a frame's
// input events, and the delivery of each event (and of one repaint per frame) to those behaviours in GUI
// depth order. It also holds the cross-script GUI state the managed GUI reads and writes: the depth of the
// script being laid out, keyboard focus and its pending move, whether the GUI used the mouse event, and
// the time of the last click or key press.

#include "Runtime/BaseClasses/DelayedSet.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Utilities/Types.h"

#include <vector>

class MonoBehaviour;

// What the dispatch calls of a script and of the managed windows. The defaults go through the script
// host (MonoBehaviour::DoGUI, the managed GUI.BeginWindows); tests install their own.
struct GUIScriptCalls
{
    // The script's GUI pass for the event: true when the event was used.
    bool (*doGUI)(MonoBehaviour& script, InputEvent& event, bool beginLayout, bool endLayout, bool endWindows,
                  int skinMode) = nullptr;
    // Whether the script takes the layout pass.
    bool (*usesLayout)(MonoBehaviour& script) = nullptr;
    // The windows' turn with the event: true when a window used it.
    bool (*beginWindows)(InputEvent& event, int skinMode) = nullptr;
    // Drops the managed GUI's state of a script that was destroyed (its control and layout lists).
    void (*forgetScript)(int instanceID) = nullptr;
};

class GUIManager
{
public:
    // One layout-using script of the event being delivered, with what its layout call reported.
    struct SortedScript
    {
        int depth;
        MonoBehaviour* script;
        bool hasKeyboardControl;
        // The script's instance ID at the layout call: a script destroyed since then is not called.
        SInt32 instanceID;
        bool operator<(SortedScript const& other) const { return depth < other.depth; }
    };

    GUIManager();

    void AddGUIScript(MonoBehaviour* script);
    void RemoveGUIScript(MonoBehaviour* script);

    // Deep copies of the event go to the queue and to the last event (ignored events are dropped).
    void QueueEvent(InputEvent const& event);
    // Delivers the queue, oldest first, events queued meanwhile included.
    void SendQueuedEvents();
    // Delivers one repaint made from the last queued event.
    void Repaint();
    // Delivers one event: the input walk front to back, or the repaint walk back to front.
    void DoGUIEvent(InputEvent& event, bool frontToBack);

    static void SetCurrentDepth(int depth);
    static int GetCurrentDepth();
    static void SetHasKeyboardControl(bool has);
    static void SetKeyboardDirection(int direction);
    static int GetKeyboardDirection();
    static void SetKeyboardScriptInstanceID(int instanceID);
    static int GetKeyboardScriptInstanceID();
    static bool CurrentScriptHasKeyboardFocus();
    static void SetDidGUIWindowsEatLastEvent(bool eaten);
    static bool GetDidGUIWindowsEatLastEvent();
    static bool GetMouseUsed();
    static void SetMouseUsed(bool used);
    // Seconds of real time at the last mouse-down, mouse-up or key-down: the phase of the cursor's blink.
    static float GetCursorFlashTime();

    // The calls the dispatch makes; null entries fall back to the script host.
    static void SetScriptCalls(GUIScriptCalls const& calls);

    // Registered scripts (pending records applied only by the next delivery), queued events, the
    // sorted scripts of the last delivered event.
    delayed_set<PPtr<MonoBehaviour>> const& GetGUIScripts() const { return m_GUIScripts; }
    size_t GetQueuedEventCount() const { return m_Events.size(); }
    std::vector<SortedScript> const& GetSortedScripts() const { return m_SortedScripts; }
    // The last queued event: the repaint is made from it.
    static InputEvent const& GetLastEvent();
    // Back to the state of a new manager (tests and the player's shut-down).
    void Reset();

private:
    bool CallGUI(SortedScript const& entry, InputEvent& event, bool endWindows);
    bool BeginWindows(InputEvent& event, int skinMode);
    void MoveKeyboardFocusBetweenScripts(size_t start);
    MonoBehaviour* Resolve(SortedScript const& entry) const;
    void DispatchInput(InputEvent& event, int type);
    void DispatchRepaint(InputEvent& event);
    // The managed GUI forgets the scripts that left the set and have been destroyed since.
    void ForgetDestroyedScripts();

    delayed_set<PPtr<MonoBehaviour>> m_GUIScripts;
    std::vector<InputEvent> m_Events;
    int m_CurrentDepth;
    bool m_MouseUsed;
    bool m_DidGUIWindowsEatLastEvent;
    std::vector<SortedScript> m_SortedScripts;
    bool m_HasKeyboardControl;
    int m_KeyboardDirection;
    float m_LastInputEventTime;
    PPtr<MonoBehaviour> m_KeyboardScript;
    MonoBehaviour* m_CurrentScript;
    // Reused from event to event, so that a steady frame allocates nothing.
    std::vector<SInt32> m_LayoutScripts;
    // Scripts removed from the set and not added again: once destroyed, their managed state goes.
    std::vector<SInt32> m_Departed;
};

// The singleton, made on first use and kept for the process.
GUIManager& GetGUIManager();
