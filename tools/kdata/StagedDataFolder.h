#pragma once

// A bundle's data folder built whole beside the old one and put in its place only when every file is
// written and synced: a build that fails part way (a full disk, a killed tool) leaves the old Data/ as it
// was. The new folder is BUNDLE/.Data.kdata-XXXXXX (the bundle folder's file system, so the swap is a
// rename); the old folder's entries that are not the build's (the game maker's notes, folders, links kdata
// did not make) are carried into it before the swap. Only a folder of this user is replaced, never a link.

#include <functional>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

#include "Runtime/Utilities/Types.h"

namespace kdata
{
class StagedDataFolder
{
public:
    // Checks what stands at BUNDLE/Data (nothing, or a folder of this user), makes the bundle folder and
    // its missing parents, and the new folder beside Data. Throws Error.
    explicit StagedDataFolder(std::string const& bundleFolder);
    // Without Commit: the new folder is removed and whatever was carried into it goes back.
    ~StagedDataFolder();
    StagedDataFolder(StagedDataFolder const&) = delete;
    StagedDataFolder& operator=(StagedDataFolder const&) = delete;

    // A new file of the data folder, synced. Throws Error.
    void WriteFile(std::string const& name, std::vector<UInt8> const& bytes);
    // A file of another folder put in as a second name of it where the file system allows, else a copy.
    void LinkOrCopyFile(std::string const& source, std::string const& name);
    // Carries the old folder's entries for which isBuilt (given each one's name and lstat mode) is false,
    // syncs the new folder, puts it in the place of the old one and removes the old one. Throws Error (as
    // isBuilt may); the old folder is then as it was.
    void Commit(std::function<bool(std::string const& name, mode_t type)> const& isBuilt);

    std::string const& GetDataPath() const { return m_Data; }

private:
    void CarryOldEntries(std::function<bool(std::string const&, mode_t)> const& isBuilt);
    void PutInPlace();
    void ReturnCarriedEntries();

    std::string m_Bundle;
    std::string m_Data;
    std::string m_New;
    bool m_HadOld = false;
    bool m_Committed = false;
    // Entries of the old folder moved (not linked) into the new one, to go back on failure.
    std::vector<std::string> m_Moved;
};
} // namespace kdata
