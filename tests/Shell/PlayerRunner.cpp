// Runs the player as a child process through the shell and reads all it prints; reads its PNG frames.

#include "tests/Shell/PlayerRunner.h"

#include <cstdio>
#include <png.h>
#include <sys/wait.h>

PlayerRun RunPlayer(std::string const& arguments, std::string const& prefix)
{
    std::string command = prefix + " '" KRELO_PLAYER_PATH "' " + arguments + " 2>&1";
    PlayerRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        run.output.append(buffer, got);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<UInt8> ReadPNG(std::string const& path, int* width, int* height)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<UInt8> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return pixels;
}
