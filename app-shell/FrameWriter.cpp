#include "app-shell/FrameWriter.h"

#include "Runtime/GfxDevice/opengles/GLESFunctions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <png.h>

std::string FramePath(std::string const& folder, long frame)
{
    char name[32];
    snprintf(name, sizeof(name), "frame-%06ld.png", frame);
    return folder + "/" + name;
}

std::vector<UInt8> ReadFramebuffer(int width, int height)
{
    std::vector<UInt8> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (g_GL == nullptr || pixels.empty())
        return std::vector<UInt8>();
    g_GL->Finish();
    g_GL->PixelStorei(GL_PACK_ALIGNMENT, 1);
    g_GL->ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

bool WriteFramePNG(std::string const& path, int width, int height, std::vector<UInt8> const& rgba, std::string* error)
{
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    {
        *error = "no frame to write";
        return false;
    }
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        *error = "can't write " + path + ": " + strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::vector<UInt8> row(static_cast<size_t>(width) * 3);
    bool written = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = height - 1; y >= 0; y--)
        {
            UInt8 const* source = &rgba[static_cast<size_t>(y) * static_cast<size_t>(width) * 4];
            for (int x = 0; x < width; x++)
                std::memcpy(&row[static_cast<size_t>(x) * 3], source + static_cast<size_t>(x) * 4, 3);
            png_write_row(png, row.data());
        }
        png_write_end(png, info);
        written = true;
    }
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    written = fclose(file) == 0 && written;
    if (!written)
        *error = "can't write " + path;
    return written;
}
