/*
 * Runs a command through popen, reads its output in 512-byte chunks to the end, and turns pclose's
 * status into an exit code.
 */
#include "support/RunProgram.h"

#include <cstdio>
#include <sys/wait.h>

ProgramRun RunProgram(const std::string& command)
{
    ProgramRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    // A failed start keeps status -1 and empty output.
    if (!pipe)
        return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        run.output += buffer;
    const int status = ::pclose(pipe);
    // A process ended by a signal gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
