// The recorded playthrough scripts/play/profiles.input on the real host:
// with all six save slots taken, a profile is loaded, a new one overwrites
// the oldest save, another slot is deleted, and the screens show it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/GameHost.h"
#include "core/Singletons.h"
#include "game/GameData.h"
#include "interface/Button.h"
#include "interface/Interface.h"
#include "platform/FileSystem.h"
#include "platform/LocalTime.h"
#include "support/SampleHost.h"

namespace fs = std::filesystem;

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

// The screen of the game that has a button of that name, shown or not.
CPInterface* ScreenWith(const std::string& button)
{
    for (CPInterface* screen : CPInterface::GetInterfaceList())
        for (const CPButton* candidate : screen->GetButtons())
            if (candidate->GetName() == button)
                return screen;
    return nullptr;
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
        platform::SetLocalTimeSource({});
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
            platform::SetLocalTimeSource([time] { return time; });
            CPGameData saved;
            saved.SetProfile(names[slot]);
            saved.playerName = std::string(names[slot]) + "'s driver";
            saved.points = 1000 + slot;
            saved.racesPassed = slot;
            ASSERT_TRUE(saved.WriteSave("save" + std::to_string(slot) + ".sav"));
        }
        // The game plays later than every save.
        platform::SetLocalTimeSource([] { return At(2026, 6, 1, 12); });
    }

    std::string ProfileIn(int slot)
    {
        CPGameData saved;
        if (!saved.LoadSave("save" + std::to_string(slot) + ".sav"))
            return "<unreadable>";
        return saved.profileName;
    }
};

TEST_F(ProfilesPlay, LoadNewOverTheOldestAndDeleteAsThePlaythroughPlaysThem)
{
    WriteSixSaves();
    GameHost::Options options = FrameOptions();
    options.frames = 300;
    options.autopilot = false;
    std::string error;
    ASSERT_TRUE(options.input.Load(std::string(RS_SOURCE_DIR) + "/scripts/play/profiles.input", error))
        << error;
    MakeHost(options);
    testing::internal::CaptureStdout();
    host->Run();
    const std::string out = testing::internal::GetCapturedStdout();

    // Slot 3 loaded, with its money; the new profile took the oldest slot,
    // which the player is told; slot 5 freed.
    EXPECT_NE(out.find("script: profile Cat loaded, money 1002, races 2"), std::string::npos) << out;
    EXPECT_NE(out.find("script: new profile ZED, money 1500"), std::string::npos) << out;
    EXPECT_NE(out.find("script: the oldest profile, Dan in slot 4, made way for ZED"), std::string::npos)
        << out;
    EXPECT_NE(out.find("script: slot 5 deleted"), std::string::npos) << out;

    // On disk: the oldest save holds the new profile, the deleted one is
    // empty, the others are as they were.
    EXPECT_EQ(ProfileIn(3), "ZED");
    EXPECT_EQ(fs::file_size(fs::path(data.GetPath()) / "Data" / "Saves" / "save4.sav"), 0u);
    EXPECT_EQ(ProfileIn(0), "Ann");
    EXPECT_EQ(ProfileIn(1), "Ben");
    EXPECT_EQ(ProfileIn(2), "Cat");
    EXPECT_EQ(ProfileIn(5), "Fay");
    CPGameData made;
    ASSERT_TRUE(made.LoadSave("save3.sav"));
    EXPECT_EQ(made.playerName, "ZED");
    EXPECT_EQ(made.points, 1500);

    // What the player saw: the slots as they are now, who drives, and the
    // menu's line with the new profile.
    CPInterface* profiles = ScreenWith("slot1");
    EXPECT_EQ(TextOf(profiles, "slot3_text"), "3 Cat");
    EXPECT_EQ(TextOf(profiles, "slot4_text"), "4 ZED");
    EXPECT_EQ(TextOf(profiles, "slot5_text"), "5 free");
    EXPECT_EQ(TextOf(profiles, "chosen"), "Slot 5, driving: ZED");
    CPInterface* menu = ActiveScreenWith("start");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(TextOf(menu, "profile_name"), "Profile ZED  money 1500");
}

} // namespace
