#pragma once

// The typed key/value store behind the preferences: an in-memory dictionary of values kept as text,
// loaded from one file per install on first use and written back by Sync. The file is replaced
// atomically (a temporary file in the same folder, fsync, rename) with mode 0600; keys and values are
// escaped so that any byte string round-trips. A write changes only the keys this run changed, over
// what the file holds at that moment, under a lock beside it (NAME.lock): two runs of one install lose
// neither's values. A file missing at a write (its folder removed during the run) is written with every key
// the run holds. A lock path that is not a regular file makes the store read-only for the run, as its own. A write is made on the calling thread (Sync) or on the store's writer thread from a
// snapshot of the changes (SyncInBackground). A forked child's copy of a store whose writer thread had
// started (the thread stays in the parent) writes on the calling thread, what the parent had handed over
// and not yet written first.
// A damaged file keeps every intact line (only damaged lines are skipped), and the file as it was is kept
// beside the store (NAME.damaged, the earlier ones as NAME.damaged.1 and .2) before it is written over.
// A store the run must not write over is read-only for the run, with a warning: a path that is not a
// regular file (a link, a pipe, a folder: refused without following or waiting on it; the defaults
// hold), a file over the size limit (its entries within the limit are read), a file whose read failed
// (EIO, EMFILE, ENOMEM...: it may be intact; the defaults hold). Temporary files that killed writers left
// behind are removed when the store is loaded.

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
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

    // A key's change: its new value, or none when it was deleted.
    typedef std::map<std::string, std::optional<Value>> Changes;
    // The damaged files kept beside the store, the newest first.
    static constexpr int kKeptDamagedCopies = 3;

    // The store file at path (not read until first use).
    explicit PlayerPrefsStore(std::string const& path);
    // Finishes the writes handed to the writer thread.
    ~PlayerPrefsStore();
    PlayerPrefsStore(PlayerPrefsStore const&) = delete;
    PlayerPrefsStore& operator=(PlayerPrefsStore const&) = delete;

    void Set(std::string const& key, char kind, std::string const& text);
    // The value's text form; false when the key is absent.
    bool GetText(std::string const& key, std::string* text);
    bool Has(std::string const& key);
    void Delete(std::string const& key);
    std::vector<std::string> Keys();

    // Writes the changes on this thread, after the writer thread's writes are done; false when the file
    // could not be written (with a message) or the store is read-only. The old file stays intact until
    // the new one is complete.
    bool Sync();
    // Hands a snapshot of the changes to the writer thread (started on first use): the write's number,
    // for WaitForWrite.
    unsigned long long SyncInBackground();
    // Waits until the writer thread has done the write of that number and those before it.
    void WaitForWrite(unsigned long long write);
    // The number of the last write handed to the writer thread (0 before the first).
    unsigned long long LastHandedWrite() const { return m_Requested; }
    // Logs what the writer thread's finished writes met; a failed write's keys wait to be written again.
    void ReportFinishedWrites();
    // Whether there are changes not yet handed to a write.
    bool IsDirty() const { return !m_Changed.empty(); }
    bool IsReadOnly() const { return m_ReadOnly; }

    std::string const& GetPath() const { return m_Path; }
    // Where a damaged store file is kept before the store is written over it: age 0 the newest, up to
    // kKeptDamagedCopies - 1 the oldest.
    std::string GetDamagedCopyPath(int age = 0) const;

    // The file's text form of a dictionary, and its parse; Parse skips malformed lines (a missing or
    // damaged header counts as a malformed first line) and answers false when it met one (every intact
    // line is kept in out).
    static std::string Serialize(std::map<std::string, Value> const& values);
    static bool Parse(std::string const& text, std::map<std::string, Value>* out);

private:
    friend struct PlayerPrefsStoreForTests;

    // What a write met: its messages (errors or warnings), and whether its keys wait to be written again
    // (a failure that may pass) or the store is read-only from now on.
    struct Outcome
    {
        enum State
        {
            kWritten,
            kFailed,
            kRefused
        } state = kWritten;
        std::vector<std::string> errors;
        std::vector<std::string> warnings;
        std::vector<std::string> keys;
    };

    void Load();
    void Changed(std::string const& key);
    Changes TakeChanges();
    // The write itself, on either thread: under the lock, the file as it is now, with the changes; a
    // missing file is written with every key the run held when the changes were taken.
    Outcome WriteChanges(Changes const& changes, std::map<std::string, Value> const& held) const;
    bool KeepDamagedCopy(std::string const& bytes, std::string* error) const;
    void Report(Outcome const& outcome);
    void RunWriter();
    // In a forked child whose copy holds the parent's writer: lets that thread's handle go unjoined and
    // makes every later write here. Nothing elsewhere.
    void LeaveParentsWriter();

    std::string m_Path;
    std::map<std::string, Value> m_Values;
    // Keys changed since the last write was handed over.
    std::set<std::string> m_Changed;
    bool m_Loaded;
    bool m_ReadOnly;
    std::function<void()> m_BeforeReplace;

    // The writer thread and what it shares, under m_Mutex; the fork count of the process that started
    // it; whether writes are made on the calling thread (a forked copy's).
    std::thread m_Writer;
    unsigned m_WriterForks;
    bool m_WritesHere;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Done;
    Changes m_Pending;
    // Every key and value the run held when the last pending changes were handed over.
    std::map<std::string, Value> m_PendingHeld;
    unsigned long long m_Requested;
    unsigned long long m_Finished;
    bool m_Stop;
    std::vector<Outcome> m_Outcomes;
};
