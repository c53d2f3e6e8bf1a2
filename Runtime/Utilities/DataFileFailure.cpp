/*
 * Holds one process-wide failure, and the first report wins: later ones return before they store
 * or print anything. The flag, not the name, decides whether a failure exists, so a report with an
 * empty file name still counts.
 */
#include "Runtime/Utilities/DataFileFailure.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
std::string gFailedDataFile;
bool gHasDataFileFailure = false;
} // namespace

void ReportDataFileFailure(std::string const& file, std::string const& reason)
{
    if (gHasDataFileFailure)
        return;
    gHasDataFileFailure = true;
    gFailedDataFile = file;
    printf_console("The data file %s %s; quitting player!\n", file.c_str(), reason.c_str());
}

bool HasDataFileFailure()
{
    return gHasDataFileFailure;
}

std::string const& GetDataFileFailure()
{
    return gFailedDataFile;
}

void ClearDataFileFailure()
{
    gHasDataFileFailure = false;
    gFailedDataFile.clear();
}
