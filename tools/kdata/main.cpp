// kdata's process: the engine's log lines go to standard error, the tool's own output (dumps, shader
// reports) to the standard output it inherited.

#include "Runtime/Export/Bindings/ScriptBindings.h"
#include "tools/kdata/Kdata.h"

#include <unistd.h>

#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <iostream>

int main(int argc, char** argv)
{
    // Keep the inherited descriptor for the tool's output; the engine's log lines go to standard error.
    // The descriptor is written as it is (reopening it by name would truncate a redirected file).
    int savedOut = dup(STDOUT_FILENO);
    if (savedOut < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 1;
    __gnu_cxx::stdio_filebuf<char> outBuffer(savedOut, std::ios::out);
    std::ostream out(&outBuffer);
    kdata::LinkScriptClasses();
    // The runtime starts only when a description lays out script fields (--assemblies)
    InstallScriptRuntime();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    int status = kdata::RunKdata(arguments, out, std::cerr);
    std::fflush(stdout);
    out.flush();
    if (!out)
        return status == 0 ? 1 : status;
    return status;
}
