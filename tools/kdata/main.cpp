#include "Runtime/Export/Generated/ScriptBindings.h"
#include "tools/kdata/Kdata.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    // The engine's log lines go to standard output; keep it for the tool's own output.
    int savedOut = dup(STDOUT_FILENO);
    if (savedOut < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 1;
    std::ofstream out("/dev/fd/" + std::to_string(savedOut));
    kdata::LinkScriptClasses();
    // The runtime starts only when a description lays out script fields (--assemblies)
    InstallScriptRuntime();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    int status = kdata::RunKdata(arguments, out.is_open() ? static_cast<std::ostream&>(out) : std::cerr, std::cerr);
    std::fflush(stdout);
    return status;
}
