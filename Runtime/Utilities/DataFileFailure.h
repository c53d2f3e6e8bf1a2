#pragma once

// The first file of the build (a level, an assembly, the built-in resources) that the data names but
// that is missing, unreadable or damaged. It is reported once on the console by its file name; the
// player ends with exit status 1 when it sees one, instead of waiting for it for ever.

#include <string>

// Records and reports the file, unless a failure was recorded already.
void ReportDataFileFailure(std::string const& file, std::string const& reason);
bool HasDataFileFailure();
// The file recorded first; empty when there is none.
std::string const& GetDataFileFailure();
// Forgets the recorded failure (a test starts the player again).
void ClearDataFileFailure();
