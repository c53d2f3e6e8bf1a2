#pragma once

// Scripted input of the player: a text file of one event a line, the frame number first ("#" starts a
// comment): "F touch ID PHASE X Y" (PHASE began, moved, stationary, ended or cancelled; X, Y in view
// points from the top left), "F tilt X Y Z" (accelerometer, in g), "F pause", "F resume", "F quit".
// Events of frame F are delivered before that frame's repaint. A script file is opened once, checked whole
// before the run and then read again from the same descriptor as the run goes, so the memory it takes
// does not grow with its length (only events listed after one of a later frame, rare and warned about,
// are held).

#include <memory>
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

// A run of events held by the script: valid until the script is asked for another frame.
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
    InputScript();
    ~InputScript();
    // A copy reads from the start on its own.
    InputScript(InputScript const& other);
    InputScript& operator=(InputScript const& other);

    // False with a message naming the line ("input.txt:3: ...") on the first malformed line.
    bool Parse(std::string const& text, std::string const& name, std::string* error);
    // As Parse over a regular file's lines (a folder, a device or a pipe is refused).
    bool Load(std::string const& path, std::string* error);

    // The events of a frame, in file order. Frames asked in increasing order read on through the script;
    // an earlier frame reads it from the start again.
    ScriptedEventRange EventsOfFrame(long frame);
    // Every event, sorted by frame (the script read whole).
    std::vector<ScriptedEvent> GetEvents() const;
    // The first event listed after one of a later frame, named by its line; empty when none.
    std::string const& OrderWarning() const { return m_OrderWarning; }
    // For a run of that many frames, a message naming the first event it never reaches; empty when none.
    std::string EventsAfter(long frames) const;
    // For a run of that many frames, the last frame whose loop pass runs (before the first quit, with the
    // player not paused); -1 when none does.
    long LastPassFrame(long frames) const;
    // Why the script file stopped reading as the run went (its events end there), naming the line;
    // empty while it reads.
    std::string const& ReadError() const { return m_ReadError; }

    class File;
    class Reader;

private:
    struct LateEvent
    {
        ScriptedEvent event;
        long line = 0;
    };
    // A reader of the script's lines from the start; null when no script is loaded.
    std::unique_ptr<Reader> Open() const;
    std::string ReadErrorMessage(Reader const& reader) const;
    // Checks every line, notes the order warning and keeps the events listed late.
    bool Check(std::string* error);
    void Clear();

    std::string m_Name; // the file's path, or the name a parsed text was given
    std::string m_Text; // a parsed text (empty for a file)
    bool m_FromFile = false;
    std::shared_ptr<File const> m_File; // the file opened at Load, shared by copies
    std::string m_ReadError;
    std::vector<LateEvent> m_Late; // sorted by frame, stable
    std::string m_OrderWarning;
    // Reading as the run goes
    std::unique_ptr<Reader> m_Reader;
    long m_AskedFrame = -1;
    size_t m_NextLate = 0;
    std::vector<ScriptedEvent> m_Frame;
};
