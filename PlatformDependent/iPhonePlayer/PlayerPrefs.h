#pragma once

// Small values kept across runs: integers, floats and strings by key, over the install's preferences
// store. Every read goes through the stored value's text form, so a value read as another kind than it
// was written with is converted through text.

#include <string>

class PlayerPrefsStore;

class PlayerPrefs
{
public:
    static bool SetInt(std::string const& key, int value);
    static bool SetFloat(std::string const& key, float value);
    static bool SetString(std::string const& key, std::string const& value);
    // The leading decimal integer of the text form (0 when it has none); the default without one.
    static int GetInt(std::string const& key, int defaultValue = 0);
    static float GetFloat(std::string const& key, float defaultValue = 0.0f);
    static std::string GetString(std::string const& key, std::string const& defaultValue = std::string());
    static bool HasKey(std::string const& key);
    static void DeleteKey(std::string const& key);
    static void DeleteAll();
    // Writes the store to disk now, on this thread, after the writer thread's writes (a player that ends
    // at once on a damaged data file).
    static void Sync();
    // Hands what changed to the writer thread without waiting (a level load, a pause): the next frame
    // waits for it before it draws, as for a change after a quiet frame, and so does a paused tick.
    static void SyncBeforeNextDraw();
    // Hands what changed to the writer thread without waiting (a quit, which tears the player down
    // meanwhile and then waits with WaitForDurable).
    static void SyncInBackground();
    // Waits until every write handed to the writer thread so far is on disk.
    static void WaitForDurable();
    // Writes the store on its writer thread when it changed, and either the last call found nothing to
    // write or the last write of this call is a second or more before now (seconds of any steady clock):
    // called every frame, it starts the write of a change made after a quiet frame (a course's result)
    // in the frame that made it, and of a stream of changes in every frame once a second.
    static void SyncIfDue(double now);
    // Waits until the last write SyncIfDue started for a change after a quiet frame is on disk: called
    // before the frame draws, so that a result the player sees (or a script logs) outlives a kill.
    static void WaitForShownChanges();

    // The store file of an install: in $KRELO_PREFS_DIR when set, else in $XDG_DATA_HOME/krelo (or
    // ~/.local/share/krelo), named after the install (the bundle folder).
    static std::string StorePathForInstall(std::string const& bundlePath);
    // The folder every install's store lives in.
    static std::string StoreFolder();
    // Opens the store at path (the current store is dropped unwritten). Until called, the store of
    // the install "krelo" is used.
    static void OpenStore(std::string const& path);
    static PlayerPrefsStore& GetStore();
};
