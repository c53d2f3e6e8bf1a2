// The player's input script: its lines checked, then read as the run goes (see InputScript.h).

#include "app-shell/InputScript.h"

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The longest line kept, comments aside: far past any event's words.
size_t const kLongestLine = 4096;

bool ParseLong(std::string const& word, long* out)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    long value = strtol(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    *out = value;
    return true;
}

// Every finite number, tiny ones (which set ERANGE as they lose precision) included.
bool ParseFloat(std::string const& word, float* out)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    float value = strtof(word.c_str(), &end);
    if (*end != '\0' || !std::isfinite(value))
        return false;
    *out = value;
    return true;
}

bool ParsePhase(std::string const& word, int* out)
{
    static char const* const phases[] = {"began", "moved", "stationary", "ended", "cancelled"};
    for (int i = 0; i < 5; i++)
        if (word == phases[i])
        {
            *out = i;
            return true;
        }
    return false;
}

// One line's event; the reason when it is malformed.
bool ParseLine(std::vector<std::string> const& words, ScriptedEvent* event, std::string* reason)
{
    if (!ParseLong(words[0], &event->frame) || event->frame < 0)
    {
        *reason = "the frame number '" + words[0] + "' is not a frame";
        return false;
    }
    if (words.size() < 2)
    {
        *reason = "an event is missing after the frame number";
        return false;
    }
    std::string const& kind = words[1];
    size_t arguments = words.size() - 2;
    if (kind == "touch")
    {
        if (arguments != 4 || !ParseLong(words[2], &event->touchID) || !ParsePhase(words[3], &event->phase) ||
            !ParseFloat(words[4], &event->x) || !ParseFloat(words[5], &event->y))
        {
            *reason = "expected 'touch ID PHASE X Y' (PHASE: began, moved, stationary, ended, cancelled)";
            return false;
        }
        event->kind = ScriptedEvent::kTouch;
        return true;
    }
    if (kind == "tilt")
    {
        if (arguments != 3 || !ParseFloat(words[2], &event->x) || !ParseFloat(words[3], &event->y) ||
            !ParseFloat(words[4], &event->z))
        {
            *reason = "expected 'tilt X Y Z'";
            return false;
        }
        event->kind = ScriptedEvent::kTilt;
        return true;
    }
    static struct
    {
        char const* name;
        ScriptedEvent::Kind kind;
    } const plain[] = {{"pause", ScriptedEvent::kPause}, {"resume", ScriptedEvent::kResume}, {"quit", ScriptedEvent::kQuit}};
    for (auto const& entry : plain)
    {
        if (kind != entry.name)
            continue;
        if (arguments != 0)
        {
            *reason = "'" + kind + "' takes no arguments";
            return false;
        }
        event->kind = entry.kind;
        return true;
    }
    *reason = "unknown event '" + kind + "'";
    return false;
}

bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
} // namespace

// The script file, opened once when it is loaded: every reader reads this descriptor from its own
// offset, so the script played is the one checked even when its name is removed or taken over.
class InputScript::File
{
public:
    explicit File(int fd) : m_Descriptor(fd) {}
    ~File() { close(m_Descriptor); }
    File(File const&) = delete;
    File& operator=(File const&) = delete;
    int Descriptor() const { return m_Descriptor; }

private:
    int m_Descriptor;
};

// The script's events one at a time, from a file or a text, with the order they are listed in.
class InputScript::Reader
{
public:
    explicit Reader(std::shared_ptr<File const> file) : m_File(std::move(file)) {}
    explicit Reader(std::string const* text) : m_Text(text) {}
    Reader(Reader const&) = delete;
    Reader& operator=(Reader const&) = delete;

    enum Result
    {
        kEvent,
        kEnd,
        kMalformed
    };
    // The next event and its line; *late when it is listed after one of a later frame.
    Result Next(ScriptedEvent* event, long* line, bool* late, std::string* reason)
    {
        // The line's words in the kept list: a frame's events allocate nothing once a line as long was read
        std::vector<std::string>& words = m_Words;
        words.clear();
        while (words.empty())
        {
            bool tooLong = false;
            if (!ReadWords(&words, &tooLong))
                return kEnd;
            if (tooLong)
            {
                *reason = "the line is longer than " + std::to_string(kLongestLine) + " characters";
                return kMalformed;
            }
        }
        *line = m_Line;
        if (!ParseLine(words, event, reason))
            return kMalformed;
        *late = m_Any && event->frame < m_Latest;
        m_Latest = std::max(m_Latest, event->frame);
        m_Any = true;
        return kEvent;
    }

    // The next event in frame order that is not listed late (the late ones are held apart); false at the
    // end or on a line that no longer reads.
    bool NextInOrder(ScriptedEvent* event)
    {
        long line = 0;
        bool late = false;
        std::string reason;
        while (Next(event, &line, &late, &reason) == kEvent)
            if (!late)
                return true;
        return false;
    }

    long LineNumber() const { return m_Line; }
    // Why the file stopped reading before its end (the system's reason); empty when it did not.
    std::string const& ReadError() const { return m_ReadError; }

    // Reading as the run goes: the next in-order event not yet delivered.
    ScriptedEvent pending;
    bool hasPending = false;
    bool ended = false;

private:
    int Get()
    {
        if (m_Back > 0)
            return m_Ahead[--m_Back];
        if (m_File != nullptr)
            return GetFromFile();
        if (m_Offset >= m_Text->size())
            return EOF;
        return static_cast<unsigned char>((*m_Text)[m_Offset++]);
    }

    // The next byte of the file, a buffer read at a time from the reader's own offset; EOF at the end and
    // on a read error (kept).
    int GetFromFile()
    {
        while (m_BufferAt == m_BufferEnd && m_ReadError.empty() && !m_FileEnded)
        {
            ssize_t const got = pread(m_File->Descriptor(), m_Buffer, sizeof m_Buffer, m_FileOffset);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                m_ReadError = std::strerror(errno);
            m_FileEnded = got == 0;
            m_BufferAt = 0;
            m_BufferEnd = got > 0 ? static_cast<size_t>(got) : 0;
            m_FileOffset += got > 0 ? got : 0;
        }
        if (m_BufferAt == m_BufferEnd)
            return EOF;
        return m_Buffer[m_BufferAt++];
    }

    // The words of the next line before any comment (a byte-order mark opening the script is skipped);
    // false at the end.
    bool ReadWords(std::vector<std::string>* words, bool* tooLong)
    {
        if (m_Line == 0)
            SkipByteOrderMark();
        int c = Get();
        if (c == EOF)
            return false;
        m_Line++;
        bool comment = false;
        size_t kept = 0;
        for (; c != EOF && c != '\n'; c = Get())
        {
            if (comment)
                continue;
            if (c == '#')
                comment = true;
            else if (IsSpace(c))
                EndWord(words);
            else if (++kept > kLongestLine)
                *tooLong = true, comment = true;
            else
                m_Word += static_cast<char>(c);
        }
        EndWord(words);
        return true;
    }

    void SkipByteOrderMark()
    {
        static int const mark[] = {0xEF, 0xBB, 0xBF};
        int read[3];
        int count = 0;
        while (count < 3 && (read[count] = Get()) == mark[count])
            count++;
        if (count == 3)
            return;
        // Not a mark: what was read is read again, in order
        if (read[count] != EOF)
            m_Ahead[m_Back++] = read[count];
        while (count > 0)
            m_Ahead[m_Back++] = read[--count];
    }

    void EndWord(std::vector<std::string>* words)
    {
        if (!m_Word.empty())
            words->push_back(m_Word);
        m_Word.clear();
    }

    std::shared_ptr<File const> m_File;
    unsigned char m_Buffer[4096];
    size_t m_BufferAt = 0, m_BufferEnd = 0;
    off_t m_FileOffset = 0;
    bool m_FileEnded = false;
    std::string m_ReadError;
    std::string const* m_Text = nullptr;
    size_t m_Offset = 0;
    long m_Line = 0;
    long m_Latest = 0;
    bool m_Any = false;
    std::string m_Word;
    std::vector<std::string> m_Words;
    int m_Ahead[3] = {}; // bytes read ahead, the next one last
    int m_Back = 0;
};

InputScript::InputScript() {}
InputScript::~InputScript() {}

InputScript::InputScript(InputScript const& other) { *this = other; }

InputScript& InputScript::operator=(InputScript const& other)
{
    if (this == &other)
        return *this;
    m_Name = other.m_Name;
    m_Text = other.m_Text;
    m_FromFile = other.m_FromFile;
    m_File = other.m_File;
    m_ReadError.clear();
    m_Late = other.m_Late;
    m_OrderWarning = other.m_OrderWarning;
    m_Reader.reset();
    m_AskedFrame = -1;
    m_NextLate = 0;
    m_Frame.clear();
    return *this;
}

void InputScript::Clear()
{
    m_Name.clear();
    m_Text.clear();
    m_FromFile = false;
    m_File.reset();
    m_ReadError.clear();
    m_Late.clear();
    m_OrderWarning.clear();
    m_Reader.reset();
    m_AskedFrame = -1;
    m_NextLate = 0;
    m_Frame.clear();
}

namespace
{
// A relative path of the command line, against the process's working folder (the engine's own relative
// paths are the data folder's).
std::string FromWorkingDirectory(std::string const& path)
{
    if (IsAbsoluteFilePath(path))
        return path;
    char* folder = getcwd(nullptr, 0);
    std::string const absolute = folder != nullptr ? AppendPathName(folder, path) : path;
    std::free(folder);
    return absolute;
}
} // namespace

bool InputScript::Parse(std::string const& text, std::string const& name, std::string* error)
{
    Clear();
    m_Name = name;
    m_Text = text;
    return Check(error);
}

bool InputScript::Load(std::string const& path, std::string* error)
{
    Clear();
    m_Name = path;
    m_FromFile = true;
    // Opened without waiting (a pipe with no writer would block here) and refused unless a regular file;
    // it is read as it plays, so only the data files' limit holds.
    OutsideFileStatus status;
    long long size = 0;
    int const fd = OpenOutsideFile(FromWorkingDirectory(m_Name), kDataFileLimit, &status, &size);
    if (fd < 0)
    {
        *error = m_Name + ": " + OutsideFileProblem(status == kOutsideFileMissing ? kOutsideFileUnreadable : status, kDataFileLimit);
        Clear();
        return false;
    }
    m_File = std::make_shared<File const>(fd);
    return Check(error);
}


std::unique_ptr<InputScript::Reader> InputScript::Open() const
{
    if (!m_FromFile)
        return std::unique_ptr<Reader>(new Reader(&m_Text));
    if (m_File == nullptr)
        return nullptr;
    return std::unique_ptr<Reader>(new Reader(m_File));
}

bool InputScript::Check(std::string* error)
{
    std::unique_ptr<Reader> reader = Open();
    ScriptedEvent event;
    long line = 0, latest = 0;
    bool late = false;
    std::string reason;
    Reader::Result result;
    while ((result = reader->Next(&event, &line, &late, &reason)) == Reader::kEvent)
    {
        // An event listed after one of a later frame is delivered before it: probably not meant
        if (late && m_OrderWarning.empty())
            m_OrderWarning = m_Name + ":" + std::to_string(line) + ": frame " + std::to_string(event.frame) +
                             " is listed after frame " + std::to_string(latest) +
                             " (events are delivered in frame order, not in the order listed)";
        latest = std::max(latest, event.frame);
        if (late)
            m_Late.push_back({event, line});
    }
    if (result == Reader::kMalformed || !reader->ReadError().empty())
    {
        *error = result == Reader::kMalformed ? m_Name + ":" + std::to_string(reader->LineNumber()) + ": " + reason
                                              : ReadErrorMessage(*reader);
        Clear();
        return false;
    }
    std::stable_sort(m_Late.begin(), m_Late.end(),
                     [](LateEvent const& a, LateEvent const& b) { return a.event.frame < b.event.frame; });
    return true;
}

std::string InputScript::ReadErrorMessage(Reader const& reader) const
{
    return m_Name + ":" + std::to_string(reader.LineNumber() + 1) + ": cannot be read (" + reader.ReadError() + ")";
}

ScriptedEventRange InputScript::EventsOfFrame(long frame)
{
    // An earlier frame (or the same one again) reads from the start
    if (m_Reader == nullptr || frame <= m_AskedFrame)
    {
        m_Reader = Open();
        m_NextLate = 0;
    }
    m_AskedFrame = frame;
    m_Frame.clear();
    // The events listed in order, then those of the frame listed late
    Reader* reader = m_Reader.get();
    while (reader != nullptr && !reader->ended)
    {
        if (!reader->hasPending && !(reader->hasPending = reader->NextInOrder(&reader->pending)))
            reader->ended = true;
        else if (reader->pending.frame > frame)
            break;
        else
        {
            if (reader->pending.frame == frame)
                m_Frame.push_back(reader->pending);
            reader->hasPending = false;
        }
    }
    // A file that stops reading ends the script's events there, said once
    if (reader != nullptr && !reader->ReadError().empty() && m_ReadError.empty())
        m_ReadError = ReadErrorMessage(*reader);
    while (m_NextLate < m_Late.size() && m_Late[m_NextLate].event.frame < frame)
        m_NextLate++;
    for (size_t i = m_NextLate; i < m_Late.size() && m_Late[i].event.frame == frame; i++)
        m_Frame.push_back(m_Late[i].event);
    ScriptedEventRange events;
    events.first = m_Frame.data();
    events.last = m_Frame.data() + m_Frame.size();
    return events;
}

std::vector<ScriptedEvent> InputScript::GetEvents() const
{
    std::vector<ScriptedEvent> events;
    std::unique_ptr<Reader> reader = Open();
    for (ScriptedEvent event; reader != nullptr && reader->NextInOrder(&event);)
        events.push_back(event);
    // The late ones after those of their frame listed in order
    for (LateEvent const& late : m_Late)
        events.insert(std::upper_bound(events.begin(), events.end(), late.event.frame,
                                       [](long f, ScriptedEvent const& e) { return f < e.frame; }),
                      late.event);
    return events;
}

std::string InputScript::EventsAfter(long frames) const
{
    // The first in frame order of those at or past the end: the lowest such frame, listed first
    std::unique_ptr<Reader> reader = Open();
    ScriptedEvent event;
    long line = 0, firstLine = 0, firstFrame = 0;
    bool late = false;
    std::string reason;
    while (reader != nullptr && reader->Next(&event, &line, &late, &reason) == Reader::kEvent)
        if (event.frame >= frames && (firstLine == 0 || event.frame < firstFrame))
        {
            firstLine = line;
            firstFrame = event.frame;
        }
    if (firstLine == 0)
        return std::string();
    return m_Name + ":" + std::to_string(firstLine) + ": frame " + std::to_string(firstFrame) +
           " is past the run's last frame (" + std::to_string(frames - 1) +
           "): it and the events after it are never delivered";
}

long InputScript::LastPassFrame(long frames) const
{
    // Past the script's last event the pause holds to the end
    std::unique_ptr<Reader> reader = Open();
    ScriptedEvent event;
    long line = 0, lastEventFrame = -1;
    bool late = false;
    std::string reason;
    while (reader != nullptr && reader->Next(&event, &line, &late, &reason) == Reader::kEvent)
        lastEventFrame = std::max(lastEventFrame, event.frame);
    // A copy reads the script from the start on its own
    InputScript script(*this);
    bool paused = false;
    long last = -1;
    for (long frame = 0; frame < frames && frame <= lastEventFrame; frame++)
    {
        for (ScriptedEvent const& event : script.EventsOfFrame(frame))
            if (event.kind == ScriptedEvent::kQuit)
                return last;
            else if (event.kind == ScriptedEvent::kPause || event.kind == ScriptedEvent::kResume)
                paused = event.kind == ScriptedEvent::kPause;
        if (!paused)
            last = frame;
    }
    return paused || lastEventFrame + 1 >= frames ? last : frames - 1;
}
