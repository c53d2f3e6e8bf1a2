#include "app-shell/InputScript.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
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

bool ParseFloat(std::string const& word, float* out)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    float value = strtof(word.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value))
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
} // namespace

bool InputScript::Parse(std::string const& text, std::string const& name, std::string* error)
{
    m_Events.clear();
    m_Lines.clear();
    m_OrderWarning.clear();
    long latest = 0;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); number++)
    {
        size_t comment = line.find('#');
        if (comment != std::string::npos)
            line.erase(comment);
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        if (words.empty())
            continue;
        ScriptedEvent event;
        std::string reason;
        if (!ParseLine(words, &event, &reason))
        {
            *error = name + ":" + std::to_string(number) + ": " + reason;
            m_Events.clear();
            m_Lines.clear();
            return false;
        }
        // An event listed after one of a later frame is delivered before it: probably not meant
        std::string const place = name + ":" + std::to_string(number);
        if (!m_Events.empty() && event.frame < latest && m_OrderWarning.empty())
            m_OrderWarning = place + ": frame " + std::to_string(event.frame) + " is listed after frame " +
                             std::to_string(latest) + " (events are delivered in frame order, not in the order listed)";
        latest = std::max(latest, event.frame);
        m_Events.push_back(event);
        m_Lines.push_back(place);
    }
    // Sorted by frame with the lines, keeping the listed order within a frame
    std::vector<size_t> order(m_Events.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) { return m_Events[a].frame < m_Events[b].frame; });
    std::vector<ScriptedEvent> events;
    std::vector<std::string> places;
    for (size_t i : order)
    {
        events.push_back(m_Events[i]);
        places.push_back(m_Lines[i]);
    }
    m_Events.swap(events);
    m_Lines.swap(places);
    return true;
}

std::string InputScript::EventsAfter(long frames) const
{
    for (size_t i = 0; i < m_Events.size(); i++)
        if (m_Events[i].frame >= frames)
            return m_Lines[i] + ": frame " + std::to_string(m_Events[i].frame) + " is past the run's last frame (" +
                   std::to_string(frames - 1) + "): it and the events after it are never delivered";
    return std::string();
}

bool InputScript::Load(std::string const& path, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        *error = path + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path, error);
}

ScriptedEventRange InputScript::EventsOfFrame(long frame) const
{
    auto begin = std::lower_bound(m_Events.begin(), m_Events.end(), frame,
                                  [](ScriptedEvent const& e, long f) { return e.frame < f; });
    auto end = begin;
    while (end != m_Events.end() && end->frame == frame)
        ++end;
    ScriptedEventRange events;
    events.first = m_Events.data() + (begin - m_Events.begin());
    events.last = m_Events.data() + (end - m_Events.begin());
    return events;
}
