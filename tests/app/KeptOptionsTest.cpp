// The Options screen's choices kept in config.cfg: what the file holds is
// read over the options in play, a value the game cannot take is refused
// with a line in the log, and writing them keeps the file's other lines.
#include <gtest/gtest.h>

#include "app/KeptOptions.h"
#include "support/ScratchFolder.h"

namespace {

KeptOptions Start()
{
    KeptOptions options;
    options.soundVolume = 0.8f;
    options.musicVolume = 0.4f;
    options.mouse = 0.0f;
    options.difficulty = 0;
    return options;
}

TEST(KeptOptions, TheFileIsReadOverTheOptionsAndBadValuesAreRefused)
{
    struct Case {
        const char* file;
        float sound, music, mouse;
        int difficulty;
        bool logged;
    };
    const Case cases[] = {
        {"SoundVolume = 1\r\nMusicVolume = 0.75\r\nMouse = 0.25\r\nDifficulty = 1\r\n", 1.0f, 0.75f, 0.25f, 1,
         false},
        // Keys it does not hold leave their options alone.
        {"Bloom = 0\r\nMusicVolume = 0\r\n", 0.8f, 0.0f, 0.0f, 0, false},
        // Out of range, not a number, a number with more after it.
        {"SoundVolume = 1.5\r\nMusicVolume = loud\r\nMouse = 0.5x\r\nDifficulty = 2\r\n", 0.8f, 0.4f, 0.0f, 0,
         true},
        {"SoundVolume = -0.25\r\n", 0.8f, 0.4f, 0.0f, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ScratchFolder folder;
        folder.Write("config.cfg", std::string(c.file));
        LogCapture log;
        KeptOptions options = Start();
        ASSERT_TRUE(ReadKeptOptions(folder.Path("config.cfg"), options));
        EXPECT_EQ(options.soundVolume, c.sound);
        EXPECT_EQ(options.musicVolume, c.music);
        EXPECT_EQ(options.mouse, c.mouse);
        EXPECT_EQ(options.difficulty, c.difficulty);
        EXPECT_EQ(log.Contains("is not a setting the game takes"), c.logged) << log.Text();
    }
    KeptOptions untouched = Start();
    EXPECT_FALSE(ReadKeptOptions("/nonexistent/config.cfg", untouched));
    EXPECT_EQ(untouched, Start());
}

TEST(KeptOptions, WritingKeepsTheLaunchersLinesAndReadsBackTheSame)
{
    ScratchFolder folder;
    folder.UseAsDataRoot();
    folder.Write("config.cfg", std::string("Bloom = 0\r\nScreenWidth = 800\r\nSoundVolume = 0.5\r\n"));
    KeptOptions chosen;
    chosen.soundVolume = 0.25f;
    chosen.musicVolume = 1.0f;
    chosen.mouse = 0.75f;
    chosen.difficulty = 1;
    ASSERT_TRUE(WriteKeptOptions("config.cfg", chosen));
    EXPECT_EQ(folder.Read("config.cfg"), "Bloom = 0\r\nDifficulty = 1\r\nMouse = 0.75\r\nMusicVolume = 1\r\n"
                                         "ScreenWidth = 800\r\nSoundVolume = 0.25\r\n");
    KeptOptions read = Start();
    ASSERT_TRUE(ReadKeptOptions(folder.Path("config.cfg"), read));
    EXPECT_EQ(read, chosen);
}

} // namespace
