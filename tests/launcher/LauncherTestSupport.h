/*
 * Gives launcher tests a fixture that moves each test into a new temporary working folder and
 * routes the dialog front end, the shell and the call recorder to objects the test owns.
 * ObservingShell snapshots config.cfg, ExitingFlag and whether the launcher app and web host exist
 * at each OpenAddress or StartProgram, then lets RecordingShell handle the request. SetUp must
 * finish before launcher code runs, and TearDown undoes its steps and deletes the folder.
 */
#pragma once

#include <optional>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/GameSettings.h"
#include "core/Log.h"
#include "launcher/LauncherApp.h"
#include "launcher/LauncherDialog.h"
#include "launcher/LauncherResources.h"
#include "launcher/LauncherSettings.h"
#include "platform/CallRecorder.h"
#include "platform/Dialog.h"
#include "platform/ScriptedFrontEnd.h"
#include "platform/RecordingShell.h"
#include "platform/System.h"

#include <gtest/gtest.h>

// Notes what the launcher had written and set at the moment it asked for
// the game or the page.
class ObservingShell : public platform::RecordingShell {
  public:
    // The snapshot is taken before the base call, so it shows what the launcher had left just
    // before its request, whatever the recording does next.
    HResult OpenAddress(const std::string& address, std::string* failure) override
    {
        Observe();
        return RecordingShell::OpenAddress(address, failure);
    }
    HResult StartProgram(const std::string& path, const std::vector<std::string>& arguments,
                         std::string* failure) override
    {
        Observe();
        return RecordingShell::StartProgram(path, arguments, failure);
    }

    // Only the latest request's snapshot is kept. Until a request comes, exitingFlag stays -1, a
    // value SetUp never gives ExitingFlag.
    bool configExisted = false;
    std::string config;
    int exitingFlag = -1;
    bool appAlive = false;
    bool webHostAlive = true;

  private:
    void Observe()
    {
        // The relative name resolves in the current folder, which SetUp made the test folder. With
        // no file the stream fails, configExisted is false and config stays empty.
        std::ifstream in("config.cfg", std::ios::binary);
        configExisted = static_cast<bool>(in);
        std::stringstream text;
        text << in.rdbuf();
        config = text.str();
        exitingFlag = ExitingFlag;
        appAlive = GetLauncherApp() != nullptr;
        webHostAlive = GetLauncherWebHost() != nullptr;
    }
};

// Runs each test in a fresh working folder that holds a stand-in game
// executable, with a scripted user, an observing shell, the log in the
// folder and every launcher global back at its start value.
class LauncherFixture : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // mkdtemp fills in the X characters of the array in place; folder copies the name before
        // the array goes out of scope.
        char pattern[] = "/tmp/rs_launcher_XXXXXX";
        folder = mkdtemp(pattern);
        char cwd[4096];
        oldFolder = getcwd(cwd, sizeof(cwd)) ? cwd : ".";
        ASSERT_EQ(chdir(folder.c_str()), 0);
        // gamePath is the full path of this executable file, for tests to compare with what the
        // shell was asked to start.
        std::ofstream(folder + "/_exRoadSprint") << "#!/bin/sh\n";
        chmod((folder + "/_exRoadSprint").c_str(), 0755);
        gamePath = folder + "/_exRoadSprint";

        SetLogFilePath(folder + "/log.txt");
        platform::SetScreenSize(1024, 768);
        // Each HookOverride sits in an optional so TearDown can end it with reset at a chosen
        // point.
        m_frontEnd.emplace(&script);
        m_shell.emplace(&shell);
        m_callRecorder.emplace(&calls);
        SetGameFolder(folder);
        SetGameArguments({});
        GetGameSettings() = GameSettings{};
        ExitingFlag = 0;
        FullscreenChoice = 0;
        RegisterLauncherDialogs();
    }

    void TearDown() override
    {
        // Settings are released while the hooks are still installed, then the hooks are reset in
        // the reverse of the order SetUp installed them.
        ReleaseLauncherSettings();
        m_callRecorder.reset();
        m_shell.reset();
        m_frontEnd.reset();
        SetGameFolder("");
        SetLogFilePath("log.txt");
        GetGameSettings() = GameSettings{};
        ExitingFlag = 0;
        // The test folder is left before rm -rf removes it; the name is single-quoted for the
        // shell.
        EXPECT_EQ(chdir(oldFolder.c_str()), 0);
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    // A missing file reads as an empty string.
    std::string ReadFile(const std::string& name)
    {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool FileExists(const std::string& name) { return access((folder + "/" + name).c_str(), F_OK) == 0; }

    // A button the dialog template hides, shown and enabled as a program
    // that used it would.
    static void Reveal(platform::Dialog& dialog, int id)
    {
        dialog.GetItem(id)->Show(true);
        dialog.GetItem(id)->Enable(true);
    }

    std::string folder;
    std::string oldFolder;
    std::string gamePath;
    platform::ScriptedFrontEnd script;
    ObservingShell shell;
    std::vector<std::string> calls;

  private:
    std::optional<platform::HookOverride<&platform::System::dialogFrontEnd>> m_frontEnd;
    std::optional<platform::HookOverride<&platform::System::shell>> m_shell;
    std::optional<platform::HookOverride<&platform::System::callRecorder>> m_callRecorder;
};
