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
#include <sys/stat.h>
#include <unistd.h>

namespace
{
char const kHeader[] = "KreloPrefs 1\n";
// A store file larger than this is not a preferences file.
size_t const kMaximumFileSize = 64 * 1024 * 1024;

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

PlayerPrefsStore::PlayerPrefsStore(std::string const& path) : m_Path(path), m_Loaded(false), m_Dirty(false), m_KeepDamaged(false) {}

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
        WarningString(Format("The preferences file %s is not a regular file; it is not read and the defaults are used.",
                             m_Path.c_str()));
        return;
    case kPrivateFileRead:
        if (Parse(text, &m_Values))
            return;
        break;
    case kPrivateFileTooLarge:
    case kPrivateFileUnreadable: break;
    }
    m_KeepDamaged = true;
    WarningString(Format("The preferences file %s is damaged; its damaged lines are ignored and the file as it was is "
                         "kept as %s when the store is next written.",
                         m_Path.c_str(), GetDamagedCopyPath().c_str()));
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
    std::string error;
    // The damaged file stays beside the store: a second name for it (or, where links fail, a copy).
    if (m_KeepDamaged)
    {
        m_KeepDamaged = false;
        std::string copy = GetDamagedCopyPath(), bytes, copyError;
        unlink(copy.c_str());
        bool kept = (link(m_Path.c_str(), copy.c_str()) == 0 && chmod(copy.c_str(), 0600) == 0) || errno == ENOENT ||
                    (ReadPrivateFile(m_Path, kMaximumFileSize, &bytes) && WritePrivateFile(copy, bytes, nullptr, &copyError));
        if (!kept)
            ErrorString(Format("Could not keep the damaged preferences file %s as %s.", m_Path.c_str(), copy.c_str()));
    }
    if (!WritePrivateFile(m_Path, Serialize(m_Values), m_BeforeReplace, &error))
    {
        ErrorString("Could not write the preferences file " + error);
        return false;
    }
    m_Dirty = false;
    return true;
}
