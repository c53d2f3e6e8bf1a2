// The GUI manager: registration, the event queue and the two walks of a delivery (input front to back
// with the used event stopping it, repaint back to front to every script), with the windows placed once
// in the depth order and keyboard focus moved between scripts.

#include "Runtime/GUI/GUIManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/InsertionSort.h"

#include <algorithm>

namespace
{
const int kKeyDown = 4;
const int kEventUsed = 12;

InputEvent& LastEvent()
{
    static InputEvent* last = [] {
        InputEvent* event = new InputEvent();
        event->Init();
        event->type = 0;
        return event;
    }();
    return *last;
}

// The script host's GUI pass of a behaviour.
bool HostDoGUI(MonoBehaviour& script, InputEvent& event, bool beginLayout, bool endLayout, bool endWindows, int skinMode)
{
    return script.DoGUI(event, beginLayout ? 1 : 0, endLayout ? 1 : 0, endWindows ? 1 : 0, skinMode);
}

bool HostUsesLayout(MonoBehaviour& script)
{
    return script.GetUseGUILayout();
}

// The managed windows' turn: GUI.BeginWindows(Event, int) with the pass's managed copy of the event.
bool HostBeginWindows(InputEvent& event, int skinMode)
{
    // A repaint goes to no window ahead of the scripts (the windows draw at the end of a script's
    // pass): the managed call would only begin a pass that the next script's pass begins again.
    if (event.type == InputEvent::kRepaint)
        return false;
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return false;
    CommonMonoClasses const& common = manager->GetCommonClasses();
    if (common.beginWindows == nullptr || common.event == nullptr ||
        mono_signature_get_param_count(mono_method_signature(common.beginWindows)) != 2)
        return false;
    MonoObject* managed = AcquireManagedPassEvent(common.event, event);
    if (managed == nullptr)
        return false;
    void* arguments[] = {managed, &skinMode};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(common.beginWindows, nullptr, arguments, &exception);
    bool const used = exception == nullptr && GetManagedInputEventType(managed) == kEventUsed;
    ReleaseManagedPassEvent();
    if (exception != nullptr)
        LogException(reinterpret_cast<MonoException*>(exception), nullptr);
    return used;
}

// GUIUtility.ForgetScript(int) of the engine's assembly.
void HostForgetScript(int instanceID)
{
    // The method, looked up once for the engine's assembly (a lookup by name allocates)
    static MonoImage* s_Image = nullptr;
    static MonoMethod* s_Forget = nullptr;
    MonoManager* manager = GetMonoManagerPtr();
    MonoImage* const image = manager != nullptr ? manager->GetEngineImage() : nullptr;
    if (image != s_Image)
    {
        MonoClass* klass = image != nullptr ? manager->GetMonoClass("GUIUtility", kEngineNameSpace) : nullptr;
        s_Forget = klass != nullptr ? mono_class_get_method_from_name(klass, "ForgetScript", 1) : nullptr;
        s_Image = image;
    }
    MonoMethod* forget = s_Forget;
    if (forget == nullptr)
        return;
    void* arguments[] = {&instanceID};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(forget, nullptr, arguments, &exception);
    if (exception != nullptr)
        LogException(reinterpret_cast<MonoException*>(exception), nullptr);
}

GUIScriptCalls& Calls()
{
    static GUIScriptCalls calls;
    return calls;
}

bool DoGUI(MonoBehaviour& script, InputEvent& event, bool beginLayout, bool endLayout, bool endWindows)
{
    GUIScriptCalls const& calls = Calls();
    return (calls.doGUI != nullptr ? calls.doGUI : &HostDoGUI)(script, event, beginLayout, endLayout, endWindows, 0);
}

bool UsesLayout(MonoBehaviour& script)
{
    return (Calls().usesLayout != nullptr ? Calls().usesLayout : &HostUsesLayout)(script);
}
} // namespace

GUIManager::GUIManager()
    : m_CurrentDepth(1), m_MouseUsed(false), m_DidGUIWindowsEatLastEvent(false), m_HasKeyboardControl(false),
      m_KeyboardDirection(0), m_LastInputEventTime(0.0f), m_CurrentScript(nullptr)
{
}

GUIManager& GetGUIManager()
{
    static GUIManager* manager = new GUIManager();
    return *manager;
}

void GUIManager::Reset()
{
    m_GUIScripts = delayed_set<PPtr<MonoBehaviour>>();
    m_Events.clear();
    m_CurrentDepth = 1;
    m_MouseUsed = false;
    m_DidGUIWindowsEatLastEvent = false;
    m_SortedScripts.clear();
    m_HasKeyboardControl = false;
    m_KeyboardDirection = 0;
    m_LastInputEventTime = 0.0f;
    m_KeyboardScript = PPtr<MonoBehaviour>();
    m_CurrentScript = nullptr;
    m_Departed.clear();
    LastEvent().Init();
    LastEvent().type = 0;
}

void GUIManager::SetScriptCalls(GUIScriptCalls const& calls)
{
    Calls() = calls;
}

void GUIManager::AddGUIScript(MonoBehaviour* script)
{
    const PPtr<MonoBehaviour> pointer(script);
    m_GUIScripts.add_delayed(pointer);
    m_Departed.erase(std::remove(m_Departed.begin(), m_Departed.end(), pointer.GetInstanceID()), m_Departed.end());
}

void GUIManager::RemoveGUIScript(MonoBehaviour* script)
{
    const PPtr<MonoBehaviour> pointer(script);
    m_GUIScripts.remove_delayed(pointer);
    if (pointer.GetInstanceID() != 0 && std::find(m_Departed.begin(), m_Departed.end(), pointer.GetInstanceID()) == m_Departed.end())
        m_Departed.push_back(pointer.GetInstanceID());
}

void GUIManager::ForgetDestroyedScripts()
{
    // A disabled script keeps its state for when it comes back; a destroyed one never does.
    size_t kept = 0;
    for (SInt32 instanceID : m_Departed)
    {
        if (Object::IDToPointer(instanceID) != nullptr)
            m_Departed[kept++] = instanceID;
        else
            (Calls().forgetScript != nullptr ? Calls().forgetScript : &HostForgetScript)(instanceID);
    }
    m_Departed.resize(kept);
}

InputEvent const& GUIManager::GetLastEvent()
{
    return LastEvent();
}

void GUIManager::QueueEvent(InputEvent const& event)
{
    if (event.type == InputEvent::kIgnore)
        return;
    if (event.type == InputEvent::kMouseDown || event.type == InputEvent::kMouseUp || event.type == kKeyDown)
        if (TimeManager* time = GetTimeManager())
            m_LastInputEventTime = static_cast<float>(time->GetRealtime());
    LastEvent() = event;
    m_Events.push_back(event);
}

void GUIManager::SendQueuedEvents()
{
    // In order, events queued meanwhile included; each is copied out first, since queueing may move the
    // list. The list keeps its storage for the next frame's events.
    for (size_t next = 0; next < m_Events.size(); next++)
    {
        InputEvent event = m_Events[next];
        DoGUIEvent(event, true);
    }
    m_Events.clear();
}

void GUIManager::Repaint()
{
    InputEvent repaint = LastEvent();
    repaint.type = InputEvent::kRepaint;
    DoGUIEvent(repaint, false);
}

MonoBehaviour* GUIManager::Resolve(SortedScript const& entry) const
{
    // The entry's pointer only while the object it was made from still lives.
    return entry.script != nullptr && Object::IDToPointer(entry.instanceID) == entry.script ? entry.script : nullptr;
}

bool GUIManager::CallGUI(SortedScript const& entry, InputEvent& event, bool endWindows)
{
    MonoBehaviour* script = Resolve(entry);
    if (script == nullptr)
        return false;
    m_CurrentScript = script;
    return DoGUI(*script, event, true, true, endWindows);
}

bool GUIManager::BeginWindows(InputEvent& event, int skinMode)
{
    m_DidGUIWindowsEatLastEvent = false;
    GUIScriptCalls const& calls = Calls();
    return (calls.beginWindows != nullptr ? calls.beginWindows : &HostBeginWindows)(event, skinMode);
}

void GUIManager::DoGUIEvent(InputEvent& event, bool frontToBack)
{
    // Registration changes of the last frame take effect now. The GUI's clip matrix is kept from one
    // script's repaint to the next while the event is delivered.
    m_GUIScripts.apply_delayed();
    struct KeepClipMatrix
    {
        KeepClipMatrix() { GUIStyle::SetKeepGUIClipRectMatrix(true); }
        ~KeepClipMatrix() { GUIStyle::SetKeepGUIClipRectMatrix(false); }
    } keepClipMatrix;
    if (!m_Departed.empty())
        ForgetDestroyedScripts();
    if (m_GUIScripts.empty())
    {
        m_MouseUsed = false;
        return;
    }

    // Raw scripts at once, every event; layout scripts collected in instance-ID order.
    const int type = event.type;
    m_LayoutScripts.clear();
    m_LayoutScripts.reserve(m_GUIScripts.size());
    for (PPtr<MonoBehaviour> const& pointer : m_GUIScripts)
    {
        MonoBehaviour* script = pointer;
        if (script == nullptr)
            continue;
        if (UsesLayout(*script))
        {
            m_LayoutScripts.push_back(script->GetInstanceID());
            continue;
        }
        m_CurrentDepth = 1;
        m_HasKeyboardControl = false;
        DoGUI(*script, event, false, false, false);
    }
    if (m_LayoutScripts.empty())
        return;

    // The layout pass: each script reports its depth and whether it has a focusable control.
    event.type = InputEvent::kLayout;
    BeginWindows(event, 0);
    m_SortedScripts.clear();
    size_t call = 1;
    for (SInt32 instanceID : m_LayoutScripts)
    {
        MonoBehaviour* script = PPtr<MonoBehaviour>(instanceID);
        if (script == nullptr)
            continue;
        m_HasKeyboardControl = false;
        m_CurrentDepth = 1;
        DoGUI(*script, event, true, true, call == m_LayoutScripts.size());
        m_SortedScripts.push_back(SortedScript{m_CurrentDepth, script, m_HasKeyboardControl, instanceID});
        ++call;
    }
    StableInsertionSort(m_SortedScripts.begin(), m_SortedScripts.end());

    // Focus stays with a script still listed, else goes to the front-most.
    bool focusListed = false;
    for (SortedScript const& entry : m_SortedScripts)
        focusListed = focusListed || (m_KeyboardScript.GetInstanceID() != 0 && entry.instanceID == m_KeyboardScript.GetInstanceID() &&
                                      Resolve(entry) != nullptr);
    if (!focusListed)
        m_KeyboardScript = m_SortedScripts.empty() ? PPtr<MonoBehaviour>() : PPtr<MonoBehaviour>(m_SortedScripts.front().instanceID);
    event.type = type;

    if (frontToBack)
        DispatchInput(event, type);
    else
        DispatchRepaint(event);
}

void GUIManager::DispatchInput(InputEvent& event, int type)
{
    const bool mouseButton = type == InputEvent::kMouseDown || type == InputEvent::kMouseUp;
    if (mouseButton)
        m_MouseUsed = false;
    bool windowsDone = false;
    bool used = false;
    for (size_t i = 0; i < m_SortedScripts.size() && !used; ++i)
    {
        // The windows go in front of the first script of positive depth, or of the last script.
        bool endWindows = false;
        if (!windowsDone && (i + 1 == m_SortedScripts.size() || m_SortedScripts[i].depth > 0))
        {
            if (BeginWindows(event, 0))
            {
                used = true;
                break;
            }
            windowsDone = true;
            endWindows = true;
        }
        used = CallGUI(m_SortedScripts[i], event, endWindows);
        MoveKeyboardFocusBetweenScripts(i);
    }
    if (mouseButton)
        m_MouseUsed = m_MouseUsed || used;
}

void GUIManager::DispatchRepaint(InputEvent& event)
{
    m_MouseUsed = false;
    BeginWindows(event, 0);
    bool windowsDone = false;
    for (size_t n = m_SortedScripts.size(); n-- > 0;)
    {
        bool endWindows = false;
        if (!windowsDone)
            endWindows = n == 0 || m_SortedScripts[n - 1].depth <= 0;
        windowsDone = windowsDone || endWindows;
        CallGUI(m_SortedScripts[n], event, endWindows);
    }
}

void GUIManager::MoveKeyboardFocusBetweenScripts(size_t start)
{
    if (m_KeyboardDirection == 0 || m_SortedScripts.empty())
        return;
    const size_t count = m_SortedScripts.size();
    size_t i = start;
    do
    {
        i = m_KeyboardDirection == 1 ? (i + 1) % count : (i + count - 1) % count;
    } while (i != start && !m_SortedScripts[i].hasKeyboardControl);
    m_KeyboardScript = PPtr<MonoBehaviour>(Resolve(m_SortedScripts[i]) != nullptr ? m_SortedScripts[i].instanceID : 0);
}

void GUIManager::SetCurrentDepth(int depth)
{
    GetGUIManager().m_CurrentDepth = depth;
}

int GUIManager::GetCurrentDepth()
{
    return GetGUIManager().m_CurrentDepth;
}

void GUIManager::SetHasKeyboardControl(bool has)
{
    GetGUIManager().m_HasKeyboardControl = has;
}

void GUIManager::SetKeyboardDirection(int direction)
{
    GetGUIManager().m_KeyboardDirection = direction;
}

int GUIManager::GetKeyboardDirection()
{
    return GetGUIManager().m_KeyboardDirection;
}

void GUIManager::SetKeyboardScriptInstanceID(int instanceID)
{
    GetGUIManager().m_KeyboardScript = PPtr<MonoBehaviour>(instanceID);
}

int GUIManager::GetKeyboardScriptInstanceID()
{
    return GetGUIManager().m_KeyboardScript.GetInstanceID();
}

bool GUIManager::CurrentScriptHasKeyboardFocus()
{
    GUIManager& manager = GetGUIManager();
    return manager.m_CurrentScript != nullptr && manager.m_CurrentScript->GetInstanceID() == manager.m_KeyboardScript.GetInstanceID();
}

void GUIManager::SetDidGUIWindowsEatLastEvent(bool eaten)
{
    GetGUIManager().m_DidGUIWindowsEatLastEvent = eaten;
}

bool GUIManager::GetDidGUIWindowsEatLastEvent()
{
    return GetGUIManager().m_DidGUIWindowsEatLastEvent;
}

bool GUIManager::GetMouseUsed()
{
    return GetGUIManager().m_MouseUsed;
}

void GUIManager::SetMouseUsed(bool used)
{
    GetGUIManager().m_MouseUsed = used;
}

float GUIManager::GetCursorFlashTime()
{
    return GetGUIManager().m_LastInputEventTime;
}
