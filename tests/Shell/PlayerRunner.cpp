// Runs the player as a child process through the shell and reads all it prints.

#include "tests/Shell/PlayerRunner.h"

#include <cstdio>
#include <sys/wait.h>

PlayerRun RunPlayer(std::string const& arguments, std::string const& prefix)
{
    return RunProgram(KRELO_PLAYER_PATH, arguments, prefix);
}

PlayerRun RunProgram(std::string const& program, std::string const& arguments, std::string const& prefix)
{
    std::string command = prefix + " '" + program + "' " + arguments + " 2>&1";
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
