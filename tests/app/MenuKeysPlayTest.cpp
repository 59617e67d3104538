// The recorded playthrough scripts/play/menu-keys.input on the real host:
// the menus by keys alone make a profile of the name written, a slip taken
// back, and Up from no button reaches Help, the main menu's last, which
// hands the manual, as it sits on disk, to the desktop and says so;
// without the file the desktop is asked nothing and the menu says the
// manual is missing.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/GameData.h"
#include "platform/RecordingShell.h"
#include "platform/System.h"
#include "support/SampleHost.h"

namespace {

class MenuKeysPlay : public SampleHostTest {
  protected:
    platform::RecordingShell shell;
    platform::HookOverride<&platform::System::shell> installedShell{&shell};
};

TEST_F(MenuKeysPlay, KeysMakeAProfileAndHelpHandsTheManualToTheDesktop)
{
    MakeHost(PlaythroughOptions("menu-keys.input"));
    ASSERT_TRUE(RunTo(130));
    CPGameData saved;
    ASSERT_TRUE(saved.LoadSave("save0.sav")) << "Return on the name made no profile";
    EXPECT_EQ(saved.profileName, "BO");
    EXPECT_EQ(saved.playerName, "BO");
    ASSERT_NE(ActiveScreenWith("manual"), nullptr) << "Escape did not lead back to the menu";
    EXPECT_TRUE(shell.GetRequests().empty());

    ASSERT_TRUE(RunTo(170));
    const std::vector<std::string> expected = {"open " + data.GetPath() + "/Data/manual.txt"};
    EXPECT_EQ(shell.GetRequests(), expected);
    EXPECT_EQ(ActiveScreenText("message"), "Manual opens on desktop");
}

TEST_F(MenuKeysPlay, WithoutTheManualTheDesktopIsAskedNothing)
{
    ASSERT_EQ(std::remove((data.GetPath() + "/Data/manual.txt").c_str()), 0);
    MakeHost(PlaythroughOptions("menu-keys.input"));
    ASSERT_TRUE(RunTo(170));
    EXPECT_TRUE(shell.GetRequests().empty());
    EXPECT_EQ(ActiveScreenText("message"), "The manual is missing");
}

// Without a window nobody sits at the desktop: the run notes the manual
// it would open and opens nothing.
class MenuKeysHeadless : public SampleHostTest {};

TEST_F(MenuKeysHeadless, ARunWithoutAWindowNotesTheManualInsteadOfOpeningIt)
{
    ASSERT_EQ(platform::GetSystem().shell, nullptr);
    MakeHost(PlaythroughOptions("menu-keys.input"));
    ASSERT_TRUE(RunTo(170));
    const auto* noted = dynamic_cast<const platform::RecordingShell*>(&platform::GetShell());
    ASSERT_NE(noted, nullptr) << "the desktop's own shell was asked";
    const std::vector<std::string> expected = {"open " + data.GetPath() + "/Data/manual.txt"};
    EXPECT_EQ(noted->GetRequests(), expected);
}

} // namespace
