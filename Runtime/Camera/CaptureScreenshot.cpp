// Screenshot requests: the path rules, the queue and the end-of-frame capture.

#include "Runtime/Camera/CaptureScreenshot.h"

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/PNGEncoding.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cerrno>
#include <sys/stat.h>

namespace
{
// Holds at most one screenshot request and turns it into a PNG file when UpdateCaptureScreenshot
// runs. QueueScreenshot checks the path through ResolveScreenshotPath and stores the result, which
// the update takes, clears and acts on; an empty stored path means nothing is pending. The folder
// is joined at queue time, so a later SetScreenshotFolder doesn't move a request already waiting.
std::string gScreenshotFolder = "Screenshots";
std::string gCaptureScreenshotPath;

// Makes every missing folder of path (absolute or relative); false when one cannot be made.
bool MakeFolders(std::string const& path)
{
    // Tries each prefix that ends before a slash, then the whole path: "a/b" makes "a", then
    // "a/b". Starting at 1 keeps a leading slash from giving an empty prefix.
    for (size_t at = 1; at <= path.size(); ++at)
    {
        if (at != path.size() && path[at] != '/')
            continue;
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    struct stat info;
    // EEXIST is also reported when a plain file has the name, so the result is checked to be a
    // folder.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

void SetScreenshotFolder(std::string const& folder)
{
    gScreenshotFolder = folder;
}

std::string const& GetScreenshotFolder()
{
    return gScreenshotFolder;
}

bool ResolveScreenshotPath(std::string const& requested, std::string* resolved, std::string* error)
{
    if (requested.empty())
    {
        *error = "the path is empty";
        return false;
    }
    // The file calls take C strings, which would end at the NUL and name a different file from the
    // one checked.
    if (requested.find('\0') != std::string::npos)
    {
        *error = "the path holds a NUL character";
        return false;
    }
    if (requested[0] == '/')
    {
        *error = "absolute paths are not allowed";
        return false;
    }
    // Every component must name something inside the folder.
    size_t start = 0;
    // The bound includes the size itself so that a trailing slash yields one last empty component:
    // "a/" is refused for naming no file. Empty and "." components before the last are let
    // through, as in "a//b.png".
    while (start <= requested.size())
    {
        size_t end = requested.find('/', start);
        if (end == std::string::npos)
            end = requested.size();
        const std::string part = requested.substr(start, end - start);
        if (part == "..")
        {
            *error = "'..' is not allowed";
            return false;
        }
        if (end == requested.size() && (part.empty() || part == "."))
        {
            *error = "the path names no file";
            return false;
        }
        start = end + 1;
    }
    *resolved = gScreenshotFolder.empty() ? requested : gScreenshotFolder + "/" + requested;
    return true;
}

void QueueScreenshot(std::string const& path)
{
    std::string resolved, error;
    if (!ResolveScreenshotPath(path, &resolved, &error))
    {
        ErrorString("Screenshot refused: " + error + " (a file name inside the screenshot folder is expected)");
        return;
    }
    gCaptureScreenshotPath = resolved;
    // The frame it captures is drawn, whether or not the shell shows it.
    if (IsGfxDeviceCreated())
        GetGfxDevice().KeepBackBufferDrawn();
}

std::string const& GetQueuedScreenshotPath()
{
    return gCaptureScreenshotPath;
}

void UpdateCaptureScreenshot()
{
    if (gCaptureScreenshotPath.empty())
        return;
    // The request is used up whatever happens.
    const std::string path = gCaptureScreenshotPath;
    // Cleared before any step can fail, so a failed capture is reported once and not retried every
    // frame.
    gCaptureScreenshotPath.clear();
    // The window rectangle, read back as RGBA.
    RenderManager* manager = GetRenderManager();
    const Rectf window = manager != nullptr ? manager->GetWindowRect() : Rectf(0, 0, 0, 0);
    const int x = int(window.x), y = int(window.y), width = int(window.width), height = int(window.height);
    bool captured = false;
    Image image;
    // A missing manager gives a zero rectangle, which fails here and ends in the error below.
    if (width > 0 && height > 0 && IsGfxDeviceCreated())
    {
        // The image must have its size and four-byte format before the device writes pixels into
        // its buffer.
        image.ReformatImage(width, height, kTexFormatRGBA32);
        captured = image.GetImageData() != nullptr &&
                   GetGfxDevice().CaptureScreenshot(x, y, width, height, image.GetImageData());
    }
    if (!captured)
    {
        ErrorString("Failed to capture screen shot");
        return;
    }
    // As 24-bit RGB, into a folder that exists.
    image.ReformatImage(width, height, kTexFormatRGB24);
    const size_t slash = path.rfind('/');
    // Without a slash, or with only a leading one, there is no folder to make. For
    // "Screenshots/a/b.png" the folder is "Screenshots/a".
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash)))
    {
        ErrorString("Failed to write screen shot: can't make the folder of " + path);
        return;
    }
    std::string reason;
    if (!ConvertImageToPNGFile(image, path, &reason))
        ErrorString("Failed to write screen shot to " + path + ": " + reason);
}
