// Frame files of the drivers: names, framebuffer read-back, PNG writing.

#include "app-shell/FrameWriter.h"

#include "Runtime/GfxDevice/opengles/GLESFunctions.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/PNGEncoding.h"

#include <climits>
#include <cstdio>

std::string FramePath(std::string const& folder, long frame)
{
    char name[32];
    // Frame 42 becomes frame-000042.png; numbers above 999999 just grow longer. Even the longest
    // 64-bit long takes 31 bytes with the terminator, so the buffer suffices.
    snprintf(name, sizeof(name), "frame-%06ld.png", frame);
    return folder + "/" + name;
}

std::vector<UInt8> ReadFramebuffer(int width, int height)
{
    std::vector<UInt8> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Without GL or with a zero side the result is empty, which WriteFramePNG refuses.
    if (g_GL == nullptr || pixels.empty())
        return std::vector<UInt8>();
    g_GL->Finish();
    // The buffer has exactly width * 4 bytes a row, so GL must add no padding; an alignment of 8
    // would pad odd widths.
    g_GL->PixelStorei(GL_PACK_ALIGNMENT, 1);
    g_GL->ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

bool WriteFramePNG(std::string const& path, int width, int height, std::vector<UInt8> const& rgba, std::string* error)
{
    // The row size is passed on as an int, so it is checked in 64 bits first.
    if (width <= 0 || height <= 0 || static_cast<SInt64>(width) * 4 > INT_MAX ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    {
        *error = "no frame to write";
        return false;
    }
    // The read-back RGBA bytes converted to RGB (a frame's alpha means nothing), then one PNG encoder for all.
    ImageReference source(width, height, width * 4, kTexFormatRGBA32, const_cast<UInt8*>(rgba.data()));
    Image frame(width, height, kTexFormatRGB24);
    // Without pixel storage there is nothing for the blit to write into.
    if (frame.GetImageData() == nullptr)
    {
        *error = "no frame to write";
        return false;
    }
    frame.BlitImage(source);
    std::string reason;
    if (!ConvertImageToPNGFile(frame, path, &reason))
    {
        *error = "can't write " + path + ": " + reason;
        return false;
    }
    return true;
}
