/*
 * Checks how program names and addresses become shell requests, and how the real shell runs them.
 * TempFolder makes real files in a fresh folder under /tmp, and PathOverride swaps PATH so that a
 * script named xdg-open in that folder is found first. RecordingShell, put in force through
 * HookOverride on System::shell, writes each request as a text line instead of running it.
 * SystemShell runs real scripts, and WaitForPrograms reports their exit status.
 */
#include "platform/Shell.h"
#include "platform/RecordingShell.h"
#include "platform/System.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A fresh folder under the temporary folder, removed with its files.
class TempFolder {
  public:
    TempFolder()
    {
        // mkdtemp rewrites the XXXXXX in place, so the pattern has to be a writable array rather
        // than a string literal.
        char pattern[] = "/tmp/rs_shell_XXXXXX";
        m_path = mkdtemp(pattern);
    }
    // The single quotes keep the path as one word for the shell.
    ~TempFolder() { std::system(("rm -rf '" + m_path + "'").c_str()); }
    const std::string& Path() const { return m_path; }

    std::string Write(const std::string& name, const std::string& text, bool executable)
    {
        std::string path = m_path + "/" + name;
        // The unnamed stream is flushed and closed at the end of this statement, so the file is
        // complete before chmod runs.
        std::ofstream(path) << text;
        // 0755 makes the file executable, which ResolveProgram requires; a file written with 0644
        // is not found.
        chmod(path.c_str(), executable ? 0755 : 0644);
        return path;
    }

  private:
    std::string m_path;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Swaps PATH for the test's own and puts it back.
class PathOverride {
  public:
    explicit PathOverride(const std::string& path)
    {
        const char* old = std::getenv("PATH");
        // An unset PATH comes back as an empty one.
        m_old = old ? old : "";
        setenv("PATH", path.c_str(), 1);
    }
    ~PathOverride() { setenv("PATH", m_old.c_str(), 1); }

  private:
    std::string m_old;
};

ShellRequest OpenRequest(const std::string& file, const std::string& folder = "")
{
    ShellRequest request;
    request.verb = "open";
    request.file = file;
    request.folder = folder;
    return request;
}

} // namespace

TEST(ResolveProgram, DropsExeAndFindsOnlyExecutableFiles)
{
    TempFolder folder;
    std::string game = folder.Write("game", "#!/bin/sh\n", true);
    folder.Write("notes", "text", false);
    mkdir((folder.Path() + "/dir").c_str(), 0755);

    // The .exe ending is dropped in either case. A file that is not executable, a folder, a
    // missing name, an empty name and a bare ".exe" all resolve to an empty string.
    struct Case {
        const char* file;
        std::string expected;
    } cases[] = {
        {"game.exe", game}, {"game.EXE", game},  {"game", game}, {"notes.exe", ""},
        {"dir.exe", ""},    {"missing.exe", ""}, {"", ""},       {".exe", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveProgram(c.file, folder.Path()), c.expected) << c.file;

    // With no folder the program is looked for beside the running program.
    EXPECT_EQ(ResolveProgram("game.exe", ""), "");
    EXPECT_FALSE(GetProgramFolder().empty());
}

TEST(ShellOpen, AddressesAndProgramsGoToTheirOwnRequests)
{
    TempFolder folder;
    std::string game = folder.Write("_exGame", "#!/bin/sh\n", true);
    RecordingShell shell;
    // Requests go to the recording shell until installedShell leaves scope.
    platform::HookOverride<&platform::System::shell> installedShell(&shell);

    std::string failure;
    EXPECT_EQ(ShellOpen(OpenRequest("https://pages.example/stats/x.html"), &failure), S_OK);
    ShellRequest start = OpenRequest("_exGame.exe", folder.Path());
    start.parameters = {"--data", "a b"};
    EXPECT_EQ(ShellOpen(start, &failure), S_OK);
    // An address becomes an "open" line. A resolved program becomes a "start" line with its full
    // path and its parameters joined by spaces, so "a b" shows unquoted in the record.
    EXPECT_EQ(shell.GetRequests(), (std::vector<std::string>{"open https://pages.example/stats/x.html",
                                                             "start " + game + " --data a b"}));

    // A program that does not resolve fails before any request is made, and the message names it;
    // the count of 3 at the end confirms that no request was added.
    EXPECT_EQ(ShellOpen(OpenRequest("_exMissing.exe", folder.Path()), &failure), E_FAIL);
    EXPECT_NE(failure.find("_exMissing.exe"), std::string::npos);

    ShellRequest print = OpenRequest("https://pages.example/");
    print.verb = "print";
    // Any verb other than "open" is refused as an invalid argument.
    EXPECT_EQ(ShellOpen(print, &failure), E_INVALIDARG);

    // While the shell fails, the request is still recorded as the third line, but ShellOpen
    // reports E_FAIL and fills in the failure text.
    shell.FailRequests(true);
    failure.clear();
    EXPECT_EQ(ShellOpen(OpenRequest("https://pages.example/"), &failure), E_FAIL);
    EXPECT_FALSE(failure.empty());
    EXPECT_EQ(shell.GetRequests().size(), 3u);
}

TEST(RecordingShell, NotesEachRequestAsALineInItsFile)
{
    TempFolder folder;
    std::string log = folder.Path() + "/requests.txt";
    RecordingShell shell(log);
    EXPECT_EQ(shell.OpenAddress("https://pages.example/", nullptr), S_OK);
    EXPECT_EQ(shell.StartProgram("/bin/game", {"-x"}, nullptr), S_OK);
    EXPECT_EQ(ReadFile(log), "open https://pages.example/\nstart /bin/game -x\n");

    // The log's folder does not exist, so writing the line fails and the failure is reported.
    RecordingShell unwritable(folder.Path() + "/no/such/folder/requests.txt");
    std::string failure;
    EXPECT_EQ(unwritable.OpenAddress("https://pages.example/", &failure), E_FAIL);
    EXPECT_FALSE(failure.empty());
}

TEST(SystemShell, StartsProgramsWithTheirArgumentsAndWaitsForThem)
{
    TempFolder folder;
    std::string out = folder.Path() + "/args.txt";
    // The script writes each of its arguments, followed by "|", into the file named by its first
    // argument, then exits with its second argument. Both the splitting of arguments and the exit
    // code can be seen from outside.
    std::string program = folder.Write("prog", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$1\"\nexit $2\n", true);
    std::ostringstream printed;
    SystemShell shell(printed);

    EXPECT_EQ(shell.StartProgram(program, {out, "0", "two words"}, nullptr), S_OK);
    EXPECT_EQ(shell.WaitForPrograms(), 0);
    // "two words" arrives as a single argument.
    EXPECT_EQ(ReadFile(out), out + "|0|two words|");

    EXPECT_EQ(shell.StartProgram(program, {out, "0"}, nullptr), S_OK);
    EXPECT_EQ(shell.StartProgram(program, {out, "3"}, nullptr), S_OK);
    // With two programs started, the wait returns the nonzero status 3, and the next wait returns
    // 0.
    EXPECT_EQ(shell.WaitForPrograms(), 3);
    EXPECT_EQ(shell.WaitForPrograms(), 0);

    std::string failure;
    // A path with no file behind it fails to start, and the failure text is filled in.
    EXPECT_EQ(shell.StartProgram(folder.Path() + "/none", {}, &failure), E_FAIL);
    EXPECT_FALSE(failure.empty());
}

TEST(SystemShell, OpensAddressesWithTheDesktopOpenerOrPrintsThem)
{
    TempFolder folder;
    std::ostringstream printed;
    SystemShell shell(printed);
    const std::string address = "https://pages.example/stats/x.html";
    {
        // PATH holds only the empty test folder, so no opener is found; the address is printed
        // instead and the call still returns S_OK.
        PathOverride path(folder.Path());
        EXPECT_EQ(shell.OpenAddress(address, nullptr), S_OK);
        EXPECT_NE(printed.str().find(address), std::string::npos);
    }

    std::string opened = folder.Path() + "/opened.txt";
    // This opener writes its first argument into opened.txt, so the test can see which address it
    // was given.
    folder.Write("xdg-open", "#!/bin/sh\necho \"$1\" > " + opened + "\n", true);
    {
        // The test folder comes first in PATH, so its xdg-open is found before any in /usr/bin or
        // /bin.
        PathOverride path(folder.Path() + ":/usr/bin:/bin");
        printed.str("");
        EXPECT_EQ(shell.OpenAddress(address, nullptr), S_OK);
        EXPECT_EQ(ReadFile(opened), address + "\n");
        EXPECT_EQ(printed.str(), "");

        // An opener that exits with status 4 makes OpenAddress fail, and the status appears in the
        // failure text.
        folder.Write("xdg-open", "#!/bin/sh\nexit 4\n", true);
        std::string failure;
        EXPECT_EQ(shell.OpenAddress(address, &failure), E_FAIL);
        EXPECT_NE(failure.find("4"), std::string::npos);
    }
}
