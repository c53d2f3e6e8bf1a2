// The preferences file: a header line, then one line per key, "KIND<TAB>KEY<TAB>VALUE", where KIND
// is i, f or s and key and value are escaped (backslash, tab, newline, carriage return and every
// other control byte as \xHH), so any byte string, UTF-8 or not, round-trips.

#include "PlatformDependent/iPhonePlayer/PlayerPrefsStore.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
char const kHeader[] = "KreloPrefs 1\n";
// A store file larger than this is not a preferences file.
off_t const kMaximumFileSize = 64 * 1024 * 1024;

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

bool WriteAll(int fd, std::string const& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}
} // namespace

PlayerPrefsStore::PlayerPrefsStore(std::string const& path) : m_Path(path), m_Loaded(false), m_Dirty(false) {}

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
    size_t const headerLength = sizeof(kHeader) - 1;
    if (text.compare(0, headerLength, kHeader) != 0)
        return text.empty();
    char const* p = text.data() + headerLength;
    char const* const end = text.data() + text.size();
    while (p < end)
    {
        char const* lineEnd = static_cast<char const*>(memchr(p, '\n', static_cast<size_t>(end - p)));
        if (lineEnd == nullptr) // a truncated last line
            return false;
        char kind = *p;
        if ((kind != kInteger && kind != kFloat && kind != kString) || lineEnd - p < 3 || p[1] != '\t')
            return false;
        char const* keyBegin = p + 2;
        char const* tab = static_cast<char const*>(memchr(keyBegin, '\t', static_cast<size_t>(lineEnd - keyBegin)));
        if (tab == nullptr)
            return false;
        std::string key, value;
        if (!Unescape(keyBegin, tab, key) || !Unescape(tab + 1, lineEnd, value))
            return false;
        (*out)[key] = Value{kind, value};
        p = lineEnd + 1;
    }
    return true;
}

void PlayerPrefsStore::Load()
{
    if (m_Loaded)
        return;
    m_Loaded = true;
    int fd = open(m_Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info;
    std::string text;
    bool readable = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaximumFileSize;
    if (readable)
    {
        text.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < text.size())
        {
            ssize_t got = read(fd, &text[done], text.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        text.resize(done);
    }
    close(fd);
    if (!readable || !Parse(text, &m_Values))
        WarningString(Format("The preferences file %s is damaged; the values after the damage are ignored.", m_Path.c_str()));
}

void PlayerPrefsStore::Set(std::string const& key, char kind, std::string const& text)
{
    Load();
    Value& value = m_Values[key];
    if (value.kind == kind && value.text == text)
        return;
    value.kind = kind;
    value.text = text;
    m_Dirty = true;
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
        m_Dirty = true;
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

bool PlayerPrefsStore::Sync()
{
    Load();
    if (!m_Dirty)
        return true;
    std::string folder = DeleteLastPathNameComponent(m_Path);
    if (!folder.empty())
    {
        // Create the folder chain (0700) when it is missing.
        for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1))
        {
            mkdir(folder.substr(0, slash).c_str(), 0700);
            if (slash == std::string::npos)
                break;
        }
    }
    std::string temporary = m_Path + Format(".tmp%d", static_cast<int>(getpid()));
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
    {
        ErrorString(Format("Could not write the preferences file %s: %s", temporary.c_str(), strerror(errno)));
        return false;
    }
    bool written = fchmod(fd, 0600) == 0 && WriteAll(fd, Serialize(m_Values)) && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (written && m_BeforeReplace)
        m_BeforeReplace();
    if (!written || rename(temporary.c_str(), m_Path.c_str()) != 0)
    {
        ErrorString(Format("Could not write the preferences file %s: %s", m_Path.c_str(), strerror(errno)));
        unlink(temporary.c_str());
        return false;
    }
    int directory = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0)
    {
        fsync(directory);
        close(directory);
    }
    m_Dirty = false;
    return true;
}
