#pragma once

#include <string>

// What a program run through the shell printed on its standard output and
// the status it exited with (-1 when it did not exit by itself or could
// not be started).
struct ProgramRun {
    int status = -1;
    std::string output;
};

// Runs a shell command line, which does its own quoting and redirections,
// and reads its standard output to the end.
ProgramRun RunProgram(const std::string& command);
