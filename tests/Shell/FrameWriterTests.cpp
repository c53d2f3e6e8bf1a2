// Frame files: read-back bytes (bottom row first) land in the PNG top row first as RGB; a frame that
// can't be written is an error with the path.

#include "app-shell/FrameWriter.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <unistd.h>

TEST(FrameWriter, WritesRowsTopFirstAsRGB)
{
    char folder[] = "/tmp/krelo-frames-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    std::string path = FramePath(folder, 7);
    EXPECT_EQ(std::string(folder) + "/frame-000007.png", path);

    // Bottom row red, green; top row blue, white (alpha ignored).
    std::vector<UInt8> rgba = {255, 0, 0, 9, 0, 255, 0, 9, 0, 0, 255, 9, 255, 255, 255, 9};
    std::string error;
    ASSERT_TRUE(WriteFramePNG(path, 2, 2, rgba, &error)) << error;

    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(static_cast<png_uint_32>(PNG_FORMAT_RGB), image.format);
    std::vector<UInt8> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ((std::vector<UInt8>{0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0}), pixels);

    struct Case
    {
        std::string path;
        int width;
        std::vector<UInt8> bytes;
        char const* error;
    } cases[] = {
        {std::string(folder) + "/missing/frame.png", 2, rgba, "can't write "},
        {path, 3, rgba, "no frame to write"},
        {path, 2, {}, "no frame to write"},
    };
    for (Case const& c : cases)
    {
        error.clear();
        EXPECT_FALSE(WriteFramePNG(c.path, c.width, 2, c.bytes, &error));
        EXPECT_EQ(0u, error.find(c.error)) << error;
    }
    std::remove(path.c_str());
    rmdir(folder);
}
