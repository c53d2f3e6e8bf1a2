#pragma once

// Which scenes the game consists of, the data file of each, and the engine version that built the data.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"

#include <string>
#include <vector>

// The version text major[.minor[.patch]][type][build] as a number that compares in version order.
SInt32 GetNumericVersion(std::string const& version);

class BuildSettings : public GlobalGameManager
{
public:
    REGISTER_DERIVED_CLASS(BuildSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()

    explicit BuildSettings(ObjectCreationMode mode);
    ~BuildSettings() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The first level whose file name without extension equals name, ignoring case; -1 when none.
    int GetLevelIndex(std::string const& name) const;
    // The file name of levels[level] without extension; empty when out of range.
    std::string GetLevelName(int level) const;
    // The data file of the level ("mainData", "level0", ...); empty when out of range.
    std::string GetLevelPathName(int level) const;
    int GetLevelCount() const { return static_cast<int>(levels.size()); }

    std::vector<std::string> levels;
    std::vector<std::string> levelPathNames;
    SInt32 numericVersion;
    std::string m_Version;
    // Whether the player runs a debug build of the data; not stored.
    bool isDebugBuild = false;
};

BuildSettings* GetBuildSettings();

template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(levels, "levels");
    // Five flags of the data's builder that the player does not use: read and dropped.
    bool unused[5] = {false, false, false, false, false};
    static char const* const names[5] = {"m_UnusedFlag1", "m_UnusedFlag2", "m_UnusedFlag3", "m_UnusedFlag4", "m_UnusedFlag5"};
    for (int i = 0; i < 5; i++)
        transfer.Transfer(unused[i], names[i]);
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
}
