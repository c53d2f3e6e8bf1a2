#pragma once

// Scripted input of the player: a text file of one event a line, the frame number first ("#" starts a
// comment): "F touch ID PHASE X Y" (PHASE began, moved, stationary, ended or cancelled; X, Y in view
// points from the top left), "F tilt X Y Z" (accelerometer, in g), "F pause", "F resume", "F quit".
// Events of frame F are delivered before that frame's repaint.

#include <string>
#include <vector>

struct ScriptedEvent
{
    enum Kind
    {
        kTouch,
        kTilt,
        kPause,
        kResume,
        kQuit
    };
    long frame = 0;
    Kind kind = kTouch;
    long touchID = 0;
    int phase = 0; // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// A run of events held by the script: valid while the script is unchanged.
struct ScriptedEventRange
{
    ScriptedEvent const* first = nullptr;
    ScriptedEvent const* last = nullptr;
    ScriptedEvent const* begin() const { return first; }
    ScriptedEvent const* end() const { return last; }
    size_t size() const { return static_cast<size_t>(last - first); }
    bool empty() const { return first == last; }
    ScriptedEvent const& operator[](size_t i) const { return first[i]; }
};

class InputScript
{
public:
    // False with a message naming the line ("input.txt:3: ...") on the first malformed line.
    bool Parse(std::string const& text, std::string const& name, std::string* error);
    bool Load(std::string const& path, std::string* error);

    // The events of a frame, in file order (a view: the frame loop asks every frame and copies nothing).
    ScriptedEventRange EventsOfFrame(long frame) const;
    std::vector<ScriptedEvent> const& GetEvents() const { return m_Events; }
    // The first event listed after one of a later frame, named by its line; empty when none.
    std::string const& OrderWarning() const { return m_OrderWarning; }
    // For a run of that many frames, a message naming the first event it never reaches; empty when none.
    std::string EventsAfter(long frames) const;

private:
    std::vector<ScriptedEvent> m_Events; // sorted by frame, stable
    std::vector<std::string> m_Lines; // each event's "name:line"
    std::string m_OrderWarning;
};
