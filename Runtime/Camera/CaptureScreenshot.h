#pragma once

// Screenshots asked for by scripts: a request queues a file name inside the player's screenshot folder;
// at the end of the frame the back buffer is read and written there as a 24-bit RGB PNG file.

#include <string>

// The folder every screenshot lands in (the headless driver's shots folder, else the preferences
// folder's "Screenshots"); made on first use.
void SetScreenshotFolder(std::string const& folder);
std::string const& GetScreenshotFolder();

// The file a script's path stands for: a relative path without '..' components or NUL bytes, inside the
// screenshot folder. False, with the reason, for anything else.
bool ResolveScreenshotPath(std::string const& requested, std::string* resolved, std::string* error);

// Queues a script's request (a refused path is logged and changes nothing); a later request of the
// same frame replaces an earlier one. The back buffer is drawn from then on, shown or not.
void QueueScreenshot(std::string const& path);
std::string const& GetQueuedScreenshotPath();
// Once per frame, after everything drew: captures a queued request.
void UpdateCaptureScreenshot();
