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
    std::string text;
    bool exists = access(m_Path.c_str(), F_OK) == 0;
    if (!exists)
        return;
    bool readable = ReadPrivateFile(m_Path, kMaximumFileSize, &text);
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
    std::string error;
    if (!WritePrivateFile(m_Path, Serialize(m_Values), m_BeforeReplace, &error))
    {
        ErrorString("Could not write the preferences file " + error);
        return false;
    }
    m_Dirty = false;
    return true;
}
