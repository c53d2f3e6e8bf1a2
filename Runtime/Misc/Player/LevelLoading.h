#pragma once

// Level requests. A request by build index or name (replacing the world or added to it) is only
// recorded; the player loop performs it between frames. The record also holds the index of the level
// loaded last and the objects kept across loads.

#include "Runtime/BaseClasses/PPtr.h"

#include <set>
#include <string>

class LevelLoading
{
public:
    LevelLoading();

    void SetDelayLoadLevel(int index, bool additive);
    void SetDelayLoadLevel(std::string const& name, bool additive);
    // A level known to the persistent manager as "BuildPlayer-<name>"; false when there is none.
    bool SetDelayLoadLateBoundLevel(std::string const& name, bool additive);
    bool GetHasDelayLoadLateBoundLevel(std::string const& name);
    // Performs a pending request.
    void LoadLevelIfWanted();
    // Replaces the world by the scene at path; objects kept across loads survive.
    void LoadLevel(int index, std::string const& path);
    void DontDestroyOnLoad(Object& object);
    void ResetLoadLevel(int loadedLevel);

    int requestedLevel;
    std::string requestedPath;
    bool additive;
    int loadedLevel;
    std::set<PPtr<Object>> keepAcrossLoads;

private:
    // The late-bound file of a level name; empty when the name is refused or no such file is known.
    std::string FindLateBoundLevel(std::string const& name);
};

extern LevelLoading gLoadLevel;

void PlayerLoadLevel(int index, bool additive);
void PlayerLoadLevel(std::string const& name, bool additive);
bool GetHasDelayLoadLateBoundLevel(std::string const& name);
void DontDestroyOnLoad(Object& object);
// Start-up's first level: the scene stored in the main data file after the global managers.
void PlayerLoadFirstLevel();
int PlayerGetLoadedLevel();
std::string PlayerGetLoadedLevelName();
int PlayerGetLevelCount();
// True while a request by index is pending.
bool IsLoadingLevel();
