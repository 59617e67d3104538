/*
 * Carries out shell requests. ShellOpen records the call, sends anything containing "://" to the
 * current shell's OpenAddress, and resolves other files to an executable path before passing them
 * to StartProgram. When no shell is installed in the System, a desktop SystemShell writing to
 * std::cout is created on first use and kept there. SystemShell starts children with posix_spawn
 * under the current environment. It waits for an address opener at once, while started programs
 * are kept by id until WaitForPrograms reaps them in the order they were started.
 */
#include "platform/Shell.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/CallRecorder.h"
#include "platform/System.h"

extern char** environ;

namespace platform {

namespace {

// Always returns E_FAIL, and writes the message only when the caller gave somewhere to put it.
HResult Fail(std::string* failure, const std::string& what)
{
    if (failure)
        *failure = what;
    return E_FAIL;
}

bool IsExecutableFile(const std::string& path)
{
    struct stat info {};
    // stat follows links, so a link to an executable regular file also qualifies; access checks
    // execute permission for this process.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool EndsWithExe(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".exe";
}

std::string FindOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    if (!path)
        return "";
    std::string folders = path;
    std::string::size_type start = 0;
    // Using <= lets a trailing colon yield a final empty entry, which is searched as the current
    // folder: "/usr/bin:" tries "/usr/bin", then ".". A set but empty PATH tries "." once.
    while (start <= folders.size()) {
        std::string::size_type end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (IsExecutableFile(candidate))
            return candidate;
        start = end + 1;
    }
    return "";
}

// Starts the program with its arguments; the child's id goes to *child.
int Spawn(const std::string& path, const std::vector<std::string>& arguments, pid_t* child)
{
    std::vector<char*> argv;
    // argv points into path and arguments, which outlive the posix_spawn call.
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // posix_spawn returns an error number instead of setting errno; 0 means the child started.
    return posix_spawn(child, path.c_str(), nullptr, nullptr, argv.data(), environ);
}

// A normal exit gives its code, and a signal gives 128 plus its number (SIGKILL, 9, gives 137);
// any other status counts as 1.
int ExitStatusOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 1;
}

} // namespace

Shell& GetShell()
{
    System& system = GetSystem();
    if (system.shell)
        return *system.shell;
    if (!system.desktopShell)
        system.desktopShell = std::make_shared<SystemShell>(std::cout);
    return *system.desktopShell;
}

std::string GetProgramFolder()
{
    char buffer[4096];
    // readlink does not add a terminator, so the returned length bounds the string.
    // "/opt/game/run" gives "/opt/game" and "/run" gives "/"; a failed read gives ".".
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return ".";
    std::string path(buffer, static_cast<std::size_t>(length));
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string ResolveProgram(const std::string& file, const std::string& folder)
{
    if (file.empty())
        return "";
    // "Tool.EXE" becomes "Tool", and backslashes become slashes, so "bin\\tool.exe" is looked up
    // as "bin/tool" under the folder.
    std::string name = EndsWithExe(file) ? file.substr(0, file.size() - 4) : file;
    std::replace(name.begin(), name.end(), '\\', '/');
    std::string path = name[0] == '/' ? name : (folder.empty() ? GetProgramFolder() : folder) + "/" + name;
    return IsExecutableFile(path) ? path : "";
}

HResult ShellOpen(const ShellRequest& request, std::string* failure)
{
    RecordCall("ShellOpen " + request.file);
    if (request.verb != "open") {
        Fail(failure, "the shell verb \"" + request.verb + "\" is not known");
        // The E_FAIL from Fail is dropped so this case reports E_INVALIDARG.
        return E_INVALIDARG;
    }
    if (request.file.find("://") != std::string::npos)
        return GetShell().OpenAddress(request.file, failure);
    std::string path = ResolveProgram(request.file, request.folder);
    if (path.empty()) {
        return Fail(failure, "there is no program \"" + request.file + "\" in " +
                                 (request.folder.empty() ? GetProgramFolder() : request.folder));
    }
    return GetShell().StartProgram(path, request.parameters, failure);
}

HResult SystemShell::OpenAddress(const std::string& address, std::string* failure)
{
    std::string opener = FindOnPath("xdg-open");
    if (opener.empty()) {
        // Without xdg-open on PATH, the address is printed for the user and the request still
        // succeeds.
        m_out << "Open this address in your web browser: " << address << std::endl;
        return S_OK;
    }
    pid_t child = 0;
    int error = Spawn(opener, {address}, &child);
    if (error != 0)
        return Fail(failure, "could not start " + opener + ": " + std::strerror(error));
    int status = 0;
    // Retries only when a signal interrupts the wait.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (ExitStatusOf(status) != 0)
        return Fail(failure, opener + " " + address + " ended with " + std::to_string(ExitStatusOf(status)));
    return S_OK;
}

HResult SystemShell::StartProgram(const std::string& path, const std::vector<std::string>& arguments,
                                  std::string* failure)
{
    pid_t child = 0;
    int error = Spawn(path, arguments, &child);
    if (error != 0)
        return Fail(failure, "could not start " + path + ": " + std::strerror(error));
    // The child is not waited for here; WaitForPrograms must reap it.
    m_started.push_back(child);
    return S_OK;
}

int SystemShell::WaitForPrograms()
{
    int firstFailure = 0;
    for (pid_t child : m_started) {
        int status = 0;
        pid_t done;
        while ((done = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
        }
        // A failed wait counts as exit code 1. Every child is waited for even after a failure,
        // only the first non-zero code is kept, and the list is emptied afterwards.
        int code = done < 0 ? 1 : ExitStatusOf(status);
        if (code != 0 && firstFailure == 0)
            firstFailure = code;
    }
    m_started.clear();
    return firstFailure;
}

} // namespace platform
