// The recorded playthrough scripts/play/profiles.input on the real host:
// with all six save slots taken, a profile is loaded, a slot deleted and
// taken by a new profile, and a further new profile overwrites the oldest
// save; the screen and the save files show it.
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/GameHost.h"
#include "core/Singletons.h"
#include "game/GameData.h"
#include "interface/Interface.h"
#include "platform/FileSystem.h"
#include "platform/LocalTime.h"
#include "support/SampleHost.h"
#include "support/SourcePaths.h"
#include "platform/System.h"

namespace {

platform::LocalDateTime At(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour)
{
    platform::LocalDateTime time;
    time.year = year;
    time.month = month;
    time.day = day;
    time.hour = hour;
    return time;
}

std::string TextOf(CPInterface* screen, const std::string& name)
{
    const auto* text = screen ? screen->FindText(name) : nullptr;
    return text ? text->text : "<no text " + name + ">";
}

class ProfilesPlay : public SampleHostTest {
  protected:
    void TearDown() override
    {
        SampleHostTest::TearDown();
        platform::GetSystem().localTime = nullptr;
    }

    // Six saves, each written at its own time; slot 4 (save3.sav) holds
    // the oldest, from the last day of a year, so that only the year tells
    // it from the others.
    void WriteSixSaves()
    {
        platform::SetDataRoot(data.GetPath());
        const char* names[] = {"Ann", "Ben", "Cat", "Dan", "Eve", "Fay"};
        const platform::LocalDateTime times[] = {At(2026, 1, 5, 9),    At(2026, 1, 2, 9), At(2026, 1, 3, 9),
                                                 At(2025, 12, 31, 23), At(2026, 1, 4, 9), At(2026, 1, 1, 0)};
        for (int slot = 0; slot < 6; ++slot) {
            const platform::LocalDateTime time = times[slot];
            platform::GetSystem().localTime = [time] { return time; };
            CPGameData saved;
            saved.SetProfile(names[slot]);
            saved.playerName = std::string(names[slot]) + "'s driver";
            saved.points = 1000 + slot;
            saved.racesPassed = slot;
            ASSERT_TRUE(saved.WriteSave("save" + std::to_string(slot) + ".sav"));
        }
        // The game plays later than every save.
        platform::GetSystem().localTime = [] { return At(2026, 6, 1, 12); };
    }

    std::string ProfileIn(int slot)
    {
        CPGameData saved;
        if (!saved.LoadSave("save" + std::to_string(slot) + ".sav"))
            return "<unreadable>";
        return saved.profileName;
    }
};

TEST_F(ProfilesPlay, LoadDeleteAndNewIntoTheFreedSlotThenOverTheOldest)
{
    WriteSixSaves();
    GameHost::Options options = FrameOptions();
    options.frames = 320;
    options.autopilot = false;
    std::string error;
    ASSERT_TRUE(options.input.Load(std::string(RS_SOURCE_DIR) + "/scripts/play/profiles.input", error))
        << error;
    MakeHost(options);
    testing::internal::CaptureStdout();
    host->Run();
    const std::string out = testing::internal::GetCapturedStdout();

    // Slot 3 loaded with its money; slot 5 freed and taken by ZED; AMY,
    // with no slot free, took the oldest save's.
    EXPECT_NE(out.find("script: profile Cat loaded, money 1002, races 2"), std::string::npos) << out;
    EXPECT_NE(out.find("script: slot 5 deleted"), std::string::npos) << out;
    EXPECT_NE(out.find("script: new profile ZED, money 1500"), std::string::npos) << out;
    EXPECT_EQ(out.find("made way for ZED"), std::string::npos) << out;
    EXPECT_NE(out.find("script: new profile AMY, money 1500"), std::string::npos) << out;
    EXPECT_NE(out.find("script: the oldest profile, Dan in slot 4, made way for AMY"), std::string::npos)
        << out;

    // On disk: the freed slot holds ZED, the oldest AMY, the others are as
    // they were.
    const char* expected[] = {"Ann", "Ben", "Cat", "AMY", "ZED", "Fay"};
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ(ProfileIn(slot), expected[slot]) << "save" << slot << ".sav";
    CPGameData made;
    ASSERT_TRUE(made.LoadSave("save3.sav"));
    EXPECT_EQ(made.playerName, "AMY");
    EXPECT_EQ(made.points, 1500);

    // What the player sees: the slots as they are now, and whose save the
    // new profile took.
    CPInterface* profiles = ActiveScreenWith("slot1");
    ASSERT_NE(profiles, nullptr);
    EXPECT_EQ(TextOf(profiles, "slot3_text"), "3 Cat");
    EXPECT_EQ(TextOf(profiles, "slot4_text"), "4 AMY");
    EXPECT_EQ(TextOf(profiles, "slot5_text"), "5 ZED");
    EXPECT_EQ(TextOf(profiles, "chosen"), "Slot 5");
    EXPECT_EQ(TextOf(profiles, "notice"), "AMY took slot 4 from Dan");
    EXPECT_EQ(GetGameData()->profileName, "AMY");
}

// A loaded profile shows who drives in it.
TEST_F(ProfilesPlay, TheLoadedProfileShowsItsDriver)
{
    WriteSixSaves();
    GameHost::Options options = FrameOptions();
    options.autopilot = false;
    MakeHost(options);
    Frames(5);
    SlowClick(320, 240); // Profile
    CPInterface* profiles = ActiveScreenWith("slot1");
    ASSERT_NE(profiles, nullptr);
    EXPECT_EQ(TextOf(profiles, "notice"), "");
    SlowClick(186, 200); // slot 3
    SlowClick(476, 140); // Load
    EXPECT_EQ(TextOf(profiles, "chosen"), "Slot 3");
    EXPECT_EQ(TextOf(profiles, "notice"), "Driving: Cat's driver");
}

} // namespace
