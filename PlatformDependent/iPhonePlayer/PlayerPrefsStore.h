#pragma once

// The typed key/value store behind the preferences: an in-memory dictionary of values kept as text,
// loaded from one file per install on first use and written back by Sync. The file is replaced
// atomically (a temporary file in the same folder, fsync, rename) with mode 0600; keys and values are
// escaped so that any byte string round-trips. A damaged file keeps every intact line (only damaged lines
// are skipped), and the file as it was is kept beside the store (NAME.damaged) before it is written over.
// A store path that is not a regular file (a pipe, a folder) is refused without waiting on it: the
// defaults hold. Temporary files that killed writers left behind are removed when the store is loaded.

#include <functional>
#include <map>
#include <string>
#include <vector>

class PlayerPrefsStore
{
public:
    enum Kind
    {
        kInteger = 'i',
        kFloat = 'f',
        kString = 's'
    };
    struct Value
    {
        char kind;
        std::string text; // the value's text form
    };

    // The store file at path (not read until first use).
    explicit PlayerPrefsStore(std::string const& path);

    void Set(std::string const& key, char kind, std::string const& text);
    // The value's text form; false when the key is absent.
    bool GetText(std::string const& key, std::string* text);
    bool Has(std::string const& key);
    void Delete(std::string const& key);
    std::vector<std::string> Keys();

    // Writes the dictionary when it changed since the last load or write; false (with a message) when
    // the file could not be written. The old file stays intact until the new one is complete.
    bool Sync();
    // Whether the dictionary changed since the last load or write.
    bool IsDirty() const { return m_Dirty; }

    std::string const& GetPath() const { return m_Path; }
    // Where a damaged store file is kept before the store is written over it.
    std::string GetDamagedCopyPath() const { return m_Path + ".damaged"; }

    // Called after the temporary file is written and synced, before it replaces the store file.
    void SetBeforeReplaceHook(std::function<void()> hook) { m_BeforeReplace = std::move(hook); }

    // The file's text form of a dictionary, and its parse; Parse skips malformed lines (a missing or
    // damaged header counts as a malformed first line) and answers false when it met one (every intact
    // line is kept in out).
    static std::string Serialize(std::map<std::string, Value> const& values);
    static bool Parse(std::string const& text, std::map<std::string, Value>* out);

private:
    void Load();

    std::string m_Path;
    std::map<std::string, Value> m_Values;
    bool m_Loaded;
    bool m_Dirty;
    // The file on disk is damaged and not yet kept aside.
    bool m_KeepDamaged;
    std::function<void()> m_BeforeReplace;
};
