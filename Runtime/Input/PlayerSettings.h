#pragma once

// The project-wide player configuration stored in the main data file: company and product names,
// default screen sizes, display flags and the versions of the tools that built the data.

#include "Runtime/BaseClasses/GameManager.h"

#include <string>

class PlayerSettings : public GlobalGameManager
{
public:
    REGISTER_DERIVED_CLASS(PlayerSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()

    explicit PlayerSettings(ObjectCreationMode mode);
    ~PlayerSettings() override {}
    // Both repair the names.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    bool GetRunInBackground() const { return runInBackground; }
    void SetRunInBackground(bool run);
    std::string const& GetAbsoluteURL() const { return m_AbsoluteURL; }
    std::string const& GetSrcValue() const { return m_SrcValue; }

    std::string companyName;
    std::string productName;
    int defaultScreenWidth;
    int defaultScreenHeight;
    int defaultWebScreenWidth;
    int defaultWebScreenHeight;
    int displayResolutionDialog;
    bool defaultIsFullScreen;
    bool useAlphaInDashboard;
    bool runInBackground;
    bool captureSingleScreen;
    int firstStreamedLevelWithResources;
    int kreloRebuildLibraryVersion;
    int kreloForwardCompatibleVersion;
    int kreloStandardAssetsVersion;
    std::string m_AbsoluteURL;
    std::string m_SrcValue;

private:
    void Repair();
};

PlayerSettings* GetPlayerSettings();
