/*
 * Holds the player configuration and moves it to and from serialized data. Construction supplies
 * defaults, Transfer overwrites them with stored values, and AwakeFromLoad and CheckConsistency
 * then pass the names through Repair, so that an empty company or product name does not survive
 * loading. The product name falls back to the name of the current directory.
 */
#include "Runtime/Input/PlayerSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
char const kDefaultCompanyName[] = "YourCompanyName";

std::string CurrentDirectoryName()
{
    return GetLastPathNameComponent(File::GetCurrentDirectory());
}
} // namespace

PlayerSettings::PlayerSettings(ObjectCreationMode mode)
    : Super(mode), companyName(kDefaultCompanyName), productName(CurrentDirectoryName()), defaultScreenWidth(1024),
      defaultScreenHeight(768), defaultWebScreenWidth(600), defaultWebScreenHeight(450), displayResolutionDialog(1),
      defaultIsFullScreen(false), useAlphaInDashboard(false), runInBackground(false), captureSingleScreen(false),
      firstStreamedLevelWithResources(0), kreloRebuildLibraryVersion(0), kreloForwardCompatibleVersion(22),
      kreloStandardAssetsVersion(0)
{
}

// Safe to run repeatedly, as both hooks may do for one load. The stock name "KreloPlayer" counts
// as unset, just like an empty product name. The object is not marked dirty by the replacement.
void PlayerSettings::Repair()
{
    if (companyName.empty())
        companyName = kDefaultCompanyName;
    if (productName.empty() || productName == "KreloPlayer")
        productName = CurrentDirectoryName();
}

void PlayerSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Repair();
}

void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    Repair();
}

// Marks the object dirty even when the value is unchanged.
void PlayerSettings::SetRunInBackground(bool run)
{
    runInBackground = run;
    SetDirty();
}

// The order of the calls is the layout of the data, so fields must not be reordered. m_AbsoluteURL
// and m_SrcValue are left out and keep their runtime values.
template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth", 2048);
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight", 2048);
    transfer.Transfer(defaultWebScreenWidth, "defaultWebScreenWidth", 2048);
    transfer.Transfer(defaultWebScreenHeight, "defaultWebScreenHeight", 2048);
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(useAlphaInDashboard, "useAlphaInDashboard");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    // A flag of the data's builder that the player does not use: read and dropped.
    bool unused = false;
    // The flag still has to take its place among the bools, or the alignment and the integers
    // after it would be read from the wrong position. When writing, it is stored as false.
    transfer.Transfer(unused, "m_UnusedFlag");
    transfer.Align();
    transfer.Transfer(firstStreamedLevelWithResources, "firstStreamedLevelWithResources");
    transfer.Transfer(kreloRebuildLibraryVersion, "kreloRebuildLibraryVersion", 1);
    transfer.Transfer(kreloForwardCompatibleVersion, "kreloForwardCompatibleVersion", 1);
    transfer.Transfer(kreloStandardAssetsVersion, "kreloStandardAssetsVersion", 1);
}

DEFINE_MANAGER_ACCESSOR(GetPlayerSettings, PlayerSettings, ManagerContext::kPlayerSettings)

IMPLEMENT_CLASS(PlayerSettings)
IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)
