// The names profiles take and show: the recorded playthrough
// scripts/play/profile-names.input on the real host, where a name of
// blanks alone is refused with the reason on the screen and the profile is
// named after its slot, while saved names that hold control characters or
// the layout's line break are listed without them; and a refused name that
// also takes the oldest save's slot tells both.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "app/GameHost.h"
#include "game/GameData.h"
#include "platform/FileSystem.h"
#include "platform/LocalTime.h"
#include "platform/System.h"
#include "support/SampleHost.h"

namespace {

constexpr int kSpace = 57;
constexpr int kReturn = 28;
const std::string kNeedsALetter = "A name needs a letter or a digit";

platform::LocalDateTime At(std::uint16_t year, std::uint16_t month, std::uint16_t day)
{
    platform::LocalDateTime time;
    time.year = year;
    time.month = month;
    time.day = day;
    time.hour = 9;
    return time;
}

// The game plays later than every save.
platform::LocalDateTime Now() { return At(2026, 6, 1); }

class ProfileNamesPlay : public SampleHostTest {
  protected:
    void Save(int slot, const std::string& name, const platform::LocalDateTime& time)
    {
        platform::SetDataRoot(data.GetPath());
        platform::GetSystem().localTime = [time] { return time; };
        CPGameData saved;
        saved.SetProfile(name);
        saved.playerName = name;
        ASSERT_TRUE(saved.WriteSave("save" + std::to_string(slot) + ".sav"));
        platform::GetSystem().localTime = Now;
    }

    std::string ProfileIn(int slot)
    {
        CPGameData saved;
        if (!saved.LoadSave("save" + std::to_string(slot) + ".sav"))
            return "<unreadable>";
        return saved.profileName;
    }

    platform::HookOverride<&platform::System::localTime> clock{Now};
};

TEST_F(ProfileNamesPlay, BlanksAloneAreRefusedAndSavedNamesShowWithoutBreaks)
{
    Save(4, "Ed^2", At(2026, 1, 1));
    Save(5, "Kim\r\n", At(2026, 1, 1));
    testing::internal::CaptureStdout();
    MakeHost(PlaythroughOptions("profile-names.input"));

    // Three blanks and Return: the profile is named after its slot, and
    // the screen says why.
    ASSERT_TRUE(RunTo(100));
    EXPECT_EQ(ActiveScreenText("notice"), kNeedsALetter);
    EXPECT_EQ(ActiveScreenText("slot1_text"), "1 Driver1");
    EXPECT_EQ(ProfileIn(0), "Driver1");
    // The saves written elsewhere are listed as the font can show them.
    EXPECT_EQ(ActiveScreenText("slot5_text"), "5 Ed2");
    EXPECT_EQ(ActiveScreenText("slot6_text"), "6 Kim");

    // A blank, then KIT: the name is taken, the blank dropped, and the
    // notice names the driver again.
    ASSERT_TRUE(RunTo(170));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("script: new profile Driver1, money 1500"), std::string::npos) << out;
    EXPECT_NE(out.find("script: new profile KIT, money 1500"), std::string::npos) << out;
    EXPECT_EQ(ActiveScreenText("slot2_text"), "2 KIT");
    EXPECT_EQ(ActiveScreenText("notice"), "Driving: KIT");
    EXPECT_EQ(ProfileIn(1), "KIT");
    // Only the list cleans the names: the saves keep theirs.
    EXPECT_EQ(ProfileIn(4), "Ed^2");
    EXPECT_EQ(ProfileIn(5), "Kim\r\n");
}

TEST_F(ProfileNamesPlay, ARefusedNameThatTakesTheOldestSlotTellsBoth)
{
    const char* names[] = {"Ann", "Ben", "Cat", "Dan", "Eve", "Fay"};
    for (int slot = 0; slot < 6; ++slot)
        Save(slot, names[slot], slot == 2 ? At(2025, 12, 31) : At(2026, 1, 2));
    GameHost::Options options = FrameOptions();
    options.autopilot = false;
    MakeHost(options);
    ASSERT_TRUE(Frames(5));
    SlowClick(320, 240); // Profile; the mouse stays between the buttons
    ASSERT_NE(ActiveScreenWith("slot1"), nullptr);
    for (int key : {kSpace, kSpace, kReturn}) {
        TapKey(key);
        ASSERT_TRUE(Frames(2));
    }

    EXPECT_EQ(ActiveScreenText("notice"), kNeedsALetter + "^Driver1 took slot 3 from Cat");
    EXPECT_EQ(ActiveScreenText("slot3_text"), "3 Driver1");
    EXPECT_EQ(ProfileIn(2), "Driver1");
}

} // namespace
