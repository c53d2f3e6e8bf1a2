// The preferences file: a header line, then one line per key, "KIND<TAB>KEY<TAB>VALUE", where KIND
// is i, f or s and key and value are escaped (backslash, tab, newline, carriage return and every
// other control byte as \xHH), so any byte string, UTF-8 or not, round-trips.

#include "PlatformDependent/iPhonePlayer/PlayerPrefsStore.h"

#include "PlatformDependent/iPhonePlayer/PrivateFile.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
char const kHeader[] = "KreloPrefs 1\n";
// A store file larger than this is not a preferences file.
size_t const kMaximumFileSize = 64 * 1024 * 1024;

// The forks this process came out of, counted from the first writer thread's start on: a writer started
// at another count runs in the parent, not here.
unsigned gForks = 0;
std::once_flag gForkCounting;
void CountFork()
{
    gForks++;
}

void Escape(std::string const& in, std::string& out)
{
    static char const hex[] = "0123456789abcdef";
    for (unsigned char c : in)
    {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c < 0x20 || c == 0x7f)
        {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        else
            out += static_cast<char>(c);
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool Unescape(char const* begin, char const* end, std::string& out)
{
    out.clear();
    for (char const* p = begin; p < end; p++)
    {
        if (*p != '\\')
        {
            out += *p;
            continue;
        }
        if (++p == end)
            return false;
        switch (*p)
        {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 'x':
        {
            if (end - p < 3)
                return false;
            int high = HexDigit(p[1]), low = HexDigit(p[2]);
            if (high < 0 || low < 0)
                return false;
            out += static_cast<char>(high * 16 + low);
            p += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

} // namespace

PlayerPrefsStore::PlayerPrefsStore(std::string const& path)
    : m_Path(path), m_Loaded(false), m_ReadOnly(false), m_WriterForks(0), m_WritesHere(false), m_Requested(0),
      m_Finished(0), m_Stop(false)
{
}

PlayerPrefsStore::~PlayerPrefsStore()
{
    LeaveParentsWriter();
    if (!m_Writer.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    m_Wake.notify_one();
    m_Writer.join();
}

std::string PlayerPrefsStore::GetDamagedCopyPath(int age) const
{
    return age == 0 ? m_Path + ".damaged" : Format("%s.damaged.%d", m_Path.c_str(), age);
}

std::string PlayerPrefsStore::Serialize(std::map<std::string, Value> const& values)
{
    std::string text = kHeader;
    for (auto const& entry : values)
    {
        text += entry.second.kind;
        text += '\t';
        Escape(entry.first, text);
        text += '\t';
        Escape(entry.second.text, text);
        text += '\n';
    }
    return text;
}

bool PlayerPrefsStore::Parse(std::string const& text, std::map<std::string, Value>* out)
{
    if (text.empty())
        return true;
    size_t const headerLength = sizeof(kHeader) - 1;
    char const* p = text.data();
    char const* const end = text.data() + text.size();
    bool intact = text.compare(0, headerLength, kHeader) == 0;
    if (intact)
        p += headerLength;
    else
    {
        // A damaged header: its line is skipped like any damaged line.
        char const* headerEnd = static_cast<char const*>(memchr(p, '\n', text.size()));
        p = headerEnd != nullptr ? headerEnd + 1 : end;
    }
    while (p < end)
    {
        char const* lineEnd = static_cast<char const*>(memchr(p, '\n', static_cast<size_t>(end - p)));
        if (lineEnd == nullptr) // a truncated last line
            return false;
        char const* line = p;
        p = lineEnd + 1;
        char kind = *line;
        char const* keyBegin = line + 2;
        char const* tab = nullptr;
        if ((kind == kInteger || kind == kFloat || kind == kString) && lineEnd - line >= 3 && line[1] == '\t')
            tab = static_cast<char const*>(memchr(keyBegin, '\t', static_cast<size_t>(lineEnd - keyBegin)));
        std::string key, value;
        if (tab == nullptr || !Unescape(keyBegin, tab, key) || !Unescape(tab + 1, lineEnd, value))
        {
            intact = false;
            continue;
        }
        (*out)[key] = Value{kind, value};
    }
    return intact;
}

void PlayerPrefsStore::Load()
{
    if (m_Loaded)
        return;
    m_Loaded = true;
    RemoveStaleTemporaryFiles(m_Path);
    std::string text;
    switch (ReadPrivateFileStatus(m_Path, kMaximumFileSize, &text))
    {
    case kPrivateFileMissing: return;
    case kPrivateFileNotRegular:
        m_ReadOnly = true;
        WarningString(Format("The preferences file %s is not a regular file (a link, a pipe, a folder); it is neither read "
                             "nor written in this run and the defaults are used.",
                             m_Path.c_str()));
        return;
    case kPrivateFileUnreadable:
        m_ReadOnly = true;
        WarningString(Format("The preferences file %s could not be read (%s); it is kept as it is, not written in this run, "
                             "and the defaults are used.",
                             m_Path.c_str(), strerror(errno)));
        return;
    case kPrivateFileTooLarge:
        // The entries within the limit are read (the line cut by it is not).
        m_ReadOnly = true;
        Parse(text, &m_Values);
        WarningString(Format("The preferences file %s is larger than %u MB; its entries within that size are read, and it "
                             "is kept as it is, not written in this run.",
                             m_Path.c_str(), static_cast<unsigned>(kMaximumFileSize >> 20)));
        return;
    case kPrivateFileRead:
        if (Parse(text, &m_Values))
            return;
        break;
    }
    WarningString(Format("The preferences file %s is damaged; its damaged lines are ignored and the file as it was is "
                         "kept as %s when the store is next written.",
                         m_Path.c_str(), GetDamagedCopyPath().c_str()));
}

void PlayerPrefsStore::Changed(std::string const& key)
{
    // A read-only store keeps its changes for the run only.
    if (!m_ReadOnly)
        m_Changed.insert(key);
}

void PlayerPrefsStore::Set(std::string const& key, char kind, std::string const& text)
{
    Load();
    Value& value = m_Values[key];
    if (value.kind == kind && value.text == text)
        return;
    value.kind = kind;
    value.text = text;
    Changed(key);
}

bool PlayerPrefsStore::GetText(std::string const& key, std::string* text)
{
    Load();
    auto found = m_Values.find(key);
    if (found == m_Values.end())
        return false;
    *text = found->second.text;
    return true;
}

bool PlayerPrefsStore::Has(std::string const& key)
{
    Load();
    return m_Values.count(key) != 0;
}

void PlayerPrefsStore::Delete(std::string const& key)
{
    Load();
    if (m_Values.erase(key) != 0)
        Changed(key);
}

std::vector<std::string> PlayerPrefsStore::Keys()
{
    Load();
    std::vector<std::string> keys;
    keys.reserve(m_Values.size());
    for (auto const& entry : m_Values)
        keys.push_back(entry.first);
    return keys;
}

PlayerPrefsStore::Changes PlayerPrefsStore::TakeChanges()
{
    Changes changes;
    for (std::string const& key : m_Changed)
    {
        auto found = m_Values.find(key);
        changes[key] = found != m_Values.end() ? std::optional<Value>(found->second) : std::nullopt;
    }
    m_Changed.clear();
    return changes;
}

bool PlayerPrefsStore::KeepDamagedCopy(std::string const& bytes, std::string* error) const
{
    // The earlier copies move one age on (the oldest is dropped), then the file is kept as the newest.
    for (int age = kKeptDamagedCopies - 1; age > 0; age--)
    {
        if (rename(GetDamagedCopyPath(age - 1).c_str(), GetDamagedCopyPath(age).c_str()) != 0 && errno != ENOENT)
        {
            *error = Format("%s: %s", GetDamagedCopyPath(age - 1).c_str(), strerror(errno));
            return false;
        }
    }
    return WritePrivateFile(GetDamagedCopyPath(), bytes, nullptr, error);
}

PlayerPrefsStore::Outcome PlayerPrefsStore::WriteChanges(Changes const& changes, std::map<std::string, Value> const& held) const
{
    Outcome outcome;
    for (auto const& change : changes)
        outcome.keys.push_back(change.first);
    std::string error;
    bool lockNotRegular = false;
    int const lock = LockPrivateFile(m_Path, &error, &lockNotRegular);
    if (lock < 0 && lockNotRegular)
    {
        // As for the store's own path: what stands there is not ours to write, for the whole run.
        outcome.state = Outcome::kRefused;
        outcome.warnings.push_back(Format("The preferences lock file %s.lock is not a regular file (a link, a pipe, a "
                                          "folder); the store is not written in this run.",
                                          m_Path.c_str()));
        return outcome;
    }
    if (lock < 0)
    {
        outcome.state = Outcome::kFailed;
        outcome.errors.push_back("Could not write the preferences file " + error);
        return outcome;
    }
    // 1. What the file holds now (another run may have written it since it was loaded).
    std::string bytes;
    std::map<std::string, Value> stored;
    switch (ReadPrivateFileStatus(m_Path, kMaximumFileSize, &bytes))
    {
    case kPrivateFileMissing:
        // Gone (or never made): every key the run holds is written, not only the changed ones, so a store
        // removed during the run comes back whole.
        stored = held;
        break;
    case kPrivateFileRead:
        // 2. A damaged file is kept before it is written over; without a copy it is not written over.
        if (!Parse(bytes, &stored) && !KeepDamagedCopy(bytes, &error))
        {
            outcome.state = Outcome::kFailed;
            outcome.errors.push_back(Format("Could not keep the damaged preferences file %s as %s (%s); it is not written over.",
                                            m_Path.c_str(), GetDamagedCopyPath().c_str(), error.c_str()));
        }
        break;
    case kPrivateFileNotRegular:
    case kPrivateFileTooLarge:
        outcome.state = Outcome::kRefused;
        outcome.warnings.push_back(Format("The preferences file %s is no longer a regular file of at most %u MB; it is not "
                                          "written in this run.",
                                          m_Path.c_str(), static_cast<unsigned>(kMaximumFileSize >> 20)));
        break;
    case kPrivateFileUnreadable:
        outcome.state = Outcome::kFailed;
        outcome.errors.push_back(Format("Could not read the preferences file %s before writing it (%s); it is written later.",
                                        m_Path.c_str(), strerror(errno)));
        break;
    }
    // 3. This run's changes over it, written in its place.
    if (outcome.state == Outcome::kWritten)
    {
        for (auto const& change : changes)
        {
            if (change.second.has_value())
                stored[change.first] = *change.second;
            else
                stored.erase(change.first);
        }
        if (!WritePrivateFile(m_Path, Serialize(stored), m_BeforeReplace, &error))
        {
            outcome.state = Outcome::kFailed;
            outcome.errors.push_back("Could not write the preferences file " + error);
        }
    }
    UnlockPrivateFile(lock);
    return outcome;
}

void PlayerPrefsStore::Report(Outcome const& outcome)
{
    for (std::string const& message : outcome.errors)
        ErrorString(message);
    for (std::string const& message : outcome.warnings)
        WarningString(message);
    if (outcome.state == Outcome::kFailed)
        m_Changed.insert(outcome.keys.begin(), outcome.keys.end());
    else if (outcome.state == Outcome::kRefused)
    {
        m_ReadOnly = true;
        m_Changed.clear();
    }
}

bool PlayerPrefsStore::Sync()
{
    Load();
    WaitForWrite(m_Requested);
    if (m_ReadOnly)
        return false;
    if (m_Changed.empty())
        return true;
    Outcome const outcome = WriteChanges(TakeChanges(), m_Values);
    Report(outcome);
    return outcome.state == Outcome::kWritten;
}

unsigned long long PlayerPrefsStore::SyncInBackground()
{
    LeaveParentsWriter();
    ReportFinishedWrites();
    if (m_ReadOnly || m_Changed.empty())
        return m_Requested;
    if (m_WritesHere)
    {
        Report(WriteChanges(TakeChanges(), m_Values));
        m_Finished = ++m_Requested;
        return m_Requested;
    }
    Changes changes = TakeChanges();
    {
        // Changes not yet taken by the writer are overwritten by newer ones of the same key.
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (auto& change : changes)
            m_Pending[change.first] = std::move(change.second);
        m_PendingHeld = m_Values;
        m_Requested++;
    }
    if (!m_Writer.joinable())
    {
        std::call_once(gForkCounting, [] { pthread_atfork(nullptr, nullptr, &CountFork); });
        m_WriterForks = gForks;
        m_Writer = std::thread([this] { RunWriter(); });
    }
    m_Wake.notify_one();
    return m_Requested;
}

void PlayerPrefsStore::WaitForWrite(unsigned long long write)
{
    LeaveParentsWriter();
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Done.wait(lock, [&] { return m_Finished >= write; });
    }
    ReportFinishedWrites();
}

void PlayerPrefsStore::ReportFinishedWrites()
{
    std::vector<Outcome> outcomes;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        outcomes.swap(m_Outcomes);
    }
    for (Outcome const& outcome : outcomes)
        Report(outcome);
}

void PlayerPrefsStore::RunWriter()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        m_Wake.wait(lock, [&] { return m_Stop || !m_Pending.empty(); });
        if (m_Pending.empty())
            return;
        Changes changes;
        changes.swap(m_Pending);
        std::map<std::string, Value> held;
        held.swap(m_PendingHeld);
        unsigned long long const write = m_Requested;
        lock.unlock();
        Outcome outcome = WriteChanges(changes, held);
        lock.lock();
        m_Outcomes.push_back(std::move(outcome));
        m_Finished = write;
        m_Done.notify_all();
    }
}

void PlayerPrefsStore::LeaveParentsWriter()
{
    if (!m_Writer.joinable() || m_WriterForks == gForks)
        return;
    // No other thread of this process uses the store: the handle, the lock and the signals are made anew
    // over the parent's (its writer may have held the lock at the fork, and waits on a signal there, which
    // would never end here), and the changes handed over but not taken by the writer are written here.
    new (&m_Writer) std::thread();
    new (&m_Mutex) std::mutex();
    new (&m_Wake) std::condition_variable();
    new (&m_Done) std::condition_variable();
    m_WritesHere = true;
    Changes pending;
    pending.swap(m_Pending);
    std::map<std::string, Value> held;
    held.swap(m_PendingHeld);
    if (!pending.empty())
        Report(WriteChanges(pending, held));
    m_Finished = m_Requested;
}
