/*
 * Runs the options dialog modally through OptionsDialogProc while a ScriptedFrontEnd clicks its
 * boxes and buttons and inspects them along the way. Tests put values into the game settings, run
 * the dialog, then check the button it returned, the settings afterwards and config.cfg in the
 * fixture's folder. Loops that need a new user per case install their own ScriptedFrontEnd through
 * a HookOverride that lasts one pass, in place of the fixture's script.
 */
#include "LauncherTestSupport.h"

#include <fstream>

#include "launcher/OptionsDialog.h"
#include "platform/System.h"

using namespace platform;

namespace {

// Check states are ints because a box can also hold kIndeterminate; motionBlurEnabled tells
// whether that box takes presses.
struct BoxState {
    int motionBlurChecked;
    bool motionBlurEnabled;
    int bloomChecked;
    int lensFlareChecked;
    int smokeChecked;
    bool operator==(const BoxState& o) const
    {
        return motionBlurChecked == o.motionBlurChecked && motionBlurEnabled == o.motionBlurEnabled &&
               bloomChecked == o.bloomChecked && lensFlareChecked == o.lensFlareChecked &&
               smokeChecked == o.smokeChecked;
    }
};

BoxState BoxesOf(const Dialog& dialog)
{
    return BoxState{dialog.IsButtonChecked(kMotionBlurBox), dialog.GetItem(kMotionBlurBox)->IsEnabled(),
                    dialog.IsButtonChecked(kBloomBox), dialog.IsButtonChecked(kLensFlareBox),
                    dialog.IsButtonChecked(kSmokeBox)};
}

class OptionsFixture : public LauncherFixture {
  protected:
    int RunOptions() { return RunModalDialog(kOptionsDialogId, nullptr, OptionsDialogProc); }
    void SetVideo(int bloom, int motionBlur)
    {
        GetGameSettings().bloom = bloom;
        GetGameSettings().motionBlur = motionBlur;
    }
};

} // namespace

TEST_F(OptionsFixture, OpensWithTheBoxesOfTheSettings)
{
    // Each row gives the four settings and the boxes expected. In {0, 1, 0, 0} Motion Blur is
    // checked yet disabled because Bloom is off; in {2, 0, 0, 5} Bloom and Smoke show checked, and
    // Motion Blur is unchecked but enabled.
    struct Case {
        int bloom, motionBlur, lensFlare, smoke;
        BoxState boxes;
    } cases[] = {
        {1, 1, 1, 1, {1, true, 1, 1, 1}},  {0, 1, 0, 0, {1, false, 0, 0, 0}},
        {1, 0, 1, 0, {0, true, 1, 1, 0}},  {2, 0, 0, 5, {0, true, 1, 0, 1}}, // any value but 0 is on
        {0, 0, 0, 0, {0, false, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        GameSettings& settings = GetGameSettings();
        settings.bloom = c.bloom;
        settings.motionBlur = c.motionBlur;
        settings.lensFlare = c.lensFlare;
        settings.smoke = c.smoke;
        BoxState seen{};
        // A new user for each case; installedUser lasts to the end of this pass, so each run sees
        // only this script.
        ScriptedFrontEnd user;
        user.Inspect([&](Dialog& d) { seen = BoxesOf(d); }).Choose("Cancel");
        platform::HookOverride<&platform::System::dialogFrontEnd> installedUser(&user);
        EXPECT_EQ(RunOptions(), kCancelButton);
        EXPECT_TRUE(seen == c.boxes) << c.bloom << c.motionBlur << c.lensFlare << c.smoke;
        EXPECT_FALSE(user.HasFailed());
    }
}

TEST_F(OptionsFixture, OkAtOnceKeepsBothOnAndWritesConfig)
{
    // The fixture resets GameSettings to defaults that leave Bloom and Motion Blur on, so OK
    // without changes writes both as 1 with CRLF line ends.
    script.Choose("OK");
    EXPECT_EQ(RunOptions(), kOkButton);
    EXPECT_EQ(GetGameSettings().bloom, 1);
    EXPECT_EQ(GetGameSettings().motionBlur, 1);
    std::string config = ReadFile("config.cfg");
    EXPECT_NE(config.find("Bloom = 1\r\n"), std::string::npos) << config;
    EXPECT_NE(config.find("MotionBlur = 1\r\n"), std::string::npos) << config;
}

TEST_F(OptionsFixture, OkKeepsTheLinesTheGameKeepsInConfig)
{
    {
        // The inner block closes the stream so the file is complete before the dialog runs.
        std::ofstream config(folder + "/config.cfg", std::ios::binary);
        config << "Bloom = 0\r\nDifficulty = 1\r\nSoundVolume = 0.25\r\n";
    }
    script.Choose("OK");
    EXPECT_EQ(RunOptions(), kOkButton);
    const std::string config = ReadFile("config.cfg");
    EXPECT_NE(config.find("Bloom = 1\r\n"), std::string::npos) << config;
    EXPECT_NE(config.find("Difficulty = 1\r\n"), std::string::npos) << config;
    EXPECT_NE(config.find("SoundVolume = 0.25\r\n"), std::string::npos) << config;
    // The old Bloom line is replaced, not kept beside the new one.
    EXPECT_EQ(config.find("Bloom = 0"), std::string::npos) << config;
}

TEST_F(OptionsFixture, BloomOffDisablesMotionBlurWithoutChangingIt)
{
    BoxState afterBloomOff{};
    // Choosing Bloom turns it off; the Inspect then sees Motion Blur still checked but disabled.
    script.Choose("Bloom").Inspect([&](Dialog& d) { afterBloomOff = BoxesOf(d); }).Choose("OK");
    EXPECT_EQ(RunOptions(), kOkButton);
    EXPECT_TRUE(afterBloomOff == (BoxState{1, false, 0, 1, 1}));
    EXPECT_EQ(GetGameSettings().bloom, 0);
    EXPECT_EQ(GetGameSettings().motionBlur, 1);
    std::string config = ReadFile("config.cfg");
    EXPECT_NE(config.find("Bloom = 0\r\n"), std::string::npos) << config;
    EXPECT_NE(config.find("MotionBlur = 1\r\n"), std::string::npos) << config;
}

TEST_F(OptionsFixture, MotionBlurFollowsItsBoxOnlyWhileBloomIsOn)
{
    // Motion Blur off, Bloom off and on again, OK: Motion Blur stays off.
    script.Choose("Motion Blur").Choose("Bloom").Press(kMotionBlurBox).Choose("Bloom").Choose("OK");
    // The Press on the disabled Motion Blur box changes nothing, so when Bloom comes back on
    // Motion Blur is still unchecked and OK saves 0.
    EXPECT_EQ(RunOptions(), kOkButton);
    EXPECT_EQ(GetGameSettings().bloom, 1);
    EXPECT_EQ(GetGameSettings().motionBlur, 0);

    // With Bloom off from the start the box cannot be pressed.
    SetVideo(0, 1);
    ScriptedFrontEnd user;
    user.Choose("Motion Blur");
    platform::HookOverride<&platform::System::dialogFrontEnd> installedUser(&user);
    EXPECT_EQ(RunOptions(), kExitButton); // the failed choice ends the input, which closes
    EXPECT_TRUE(user.HasFailed());
    // Closing saves nothing, so the setting keeps the 1 that SetVideo gave it.
    EXPECT_EQ(GetGameSettings().motionBlur, 1);
}

TEST_F(OptionsFixture, AThirdCheckStateChangesNothing)
{
    BoxState after{};
    script
        .Inspect([&](Dialog& d) {
            // Each box gets the third state, followed by the command a click would send. Neither
            // setting moves from 0, and Motion Blur stays disabled.
            d.CheckButton(kBloomBox, kIndeterminate);
            d.Send(DialogMessage::Command, CommandParam(kBloomBox));
            d.CheckButton(kMotionBlurBox, kIndeterminate);
            d.Send(DialogMessage::Command, CommandParam(kMotionBlurBox));
            after = BoxesOf(d);
        })
        .Choose("OK");
    // The script runs only inside RunOptions, so setting the values after building it still takes
    // effect.
    SetVideo(0, 0);
    EXPECT_EQ(RunOptions(), kOkButton);
    EXPECT_FALSE(after.motionBlurEnabled);
    EXPECT_EQ(GetGameSettings().bloom, 0);
    EXPECT_EQ(GetGameSettings().motionBlur, 0);
}

TEST_F(OptionsFixture, CancelAndCloseChangeAndWriteNothing)
{
    struct Case {
        const char* name;
        bool close;
        int result;
    } cases[] = {{"Cancel", false, kCancelButton}, {"close", true, kExitButton}};
    for (const Case& c : cases) {
        ScriptedFrontEnd user;
        // Both boxes are toggled before leaving. Unchanged settings and a config.cfg that is still
        // missing from the fresh folder show that neither way out saves.
        user.Choose("Motion Blur").Choose("Bloom");
        if (c.close)
            user.Close();
        else
            user.Choose("Cancel");
        platform::HookOverride<&platform::System::dialogFrontEnd> installedUser(&user);
        EXPECT_EQ(RunOptions(), c.result) << c.name;
        EXPECT_EQ(GetGameSettings().bloom, 1) << c.name;
        EXPECT_EQ(GetGameSettings().motionBlur, 1) << c.name;
        EXPECT_FALSE(FileExists("config.cfg")) << c.name;
    }
}

TEST_F(OptionsFixture, IsCentredOnTheScreen)
{
    SetScreenSize(800, 600);
    Rect placed;
    script.Inspect([&](Dialog& d) { placed = d.GetWindowRect(); }).Choose("Cancel");
    // Centred on 800 by 600: left is (800 - 279) / 2 = 260.5, taken as 260; top is (600 - 130) / 2
    // = 235.
    RunOptions();
    // 186 by 80 dialog units are 279 by 130 pixels.
    EXPECT_EQ(placed, (Rect{260, 235, 260 + 279, 235 + 130}));
}
