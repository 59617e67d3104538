// The recorded playthrough scripts/play/options-kept.input on the real
// host: the sound and music volumes, the mouse and the difficulty set on
// the Options screen are in config.cfg once the game is left, beside what
// the file held before, and the next start plays with them and shows them.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Sound/PMusic.h"
#include "Sound/VolumeLaw.h"
#include "core/GameSettings.h"
#include "core/Singletons.h"
#include "game/GameData.h"
#include "interface/Interface.h"
#include "platform/MediaGraph.h"
#include "support/SampleHost.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string ScreenText(CPInterface* screen, const char* name)
{
    const auto* text = screen ? screen->FindText(name) : nullptr;
    return text ? text->text : std::string("<none>");
}

class OptionsKeptPlay : public SampleHostTest {};

TEST_F(OptionsKeptPlay, TheOptionsSetAreThereAtTheNextStart)
{
    // What the launcher wrote stays.
    {
        std::ofstream config(data.Path("config.cfg"), std::ios::binary);
        config << "Bloom = 0\r\nMotionBlur = 1\r\n";
    }
    MakeHost(PlaythroughOptions("options-kept.input"));
    EXPECT_FALSE(RunTo(400)) << "Exit did not end the game";
    host.reset();

    const std::string config = ReadFile(data.Path("config.cfg"));
    for (const char* line : {"Bloom = 0\r\n", "MotionBlur = 1\r\n", "SoundVolume = 1\r\n",
                             "MusicVolume = 0.75\r\n", "Mouse = 0.25\r\n", "Difficulty = 1\r\n"})
        EXPECT_NE(config.find(line), std::string::npos) << line << " is not in\n" << config;

    // The next start: the start script's own mix gives way to the player's.
    GameHost::Options options = FrameOptions();
    options.autopilot = false;
    MakeHost(options);
    ASSERT_TRUE(Frames(5));
    EXPECT_EQ(GetGameSettings().soundVolume, 1.0f);
    EXPECT_EQ(GetGameSettings().musicVolume, 0.75f);
    EXPECT_EQ(GetGameSettings().mouse, 0.25f);
    EXPECT_EQ(GetGameSettings().difficulty, 1);
    ASSERT_NE(GetGameData(), nullptr);
    EXPECT_TRUE(GetGameData()->difficult);
    // The menu's music plays at the kept volume.
    const CPMusic* music = GetMusicPlayer();
    ASSERT_NE(music, nullptr);
    ASSERT_NE(music->GetAudio(), nullptr);
    std::int32_t volume = 0;
    music->GetAudio()->GetVolume(&volume);
    EXPECT_EQ(volume, VolumeToAttenuation(0.75f));

    // The Options screen shows them.
    SlowClick(320, 420);
    CPInterface* screen = ActiveScreenWith("action1");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(ScreenText(screen, "sound_text"), "Sound 100%");
    EXPECT_EQ(ScreenText(screen, "music_text"), "Music 75%");
    EXPECT_EQ(ScreenText(screen, "mouse_text"), "Mouse 25%");
    EXPECT_EQ(ScreenText(screen, "difficulty_text"), "Difficulty Hard");

    // A run that changes nothing leaves the file as it was.
    host.reset();
    EXPECT_EQ(ReadFile(data.Path("config.cfg")), config);
}

} // namespace
