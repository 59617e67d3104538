// The recorded playthrough scripts/play/results-tune.input on the real
// host: the results of a lost race open with the lost race's short tune,
// which the music player plays once, to its end, and leaves silent, and
// show the race's whole time; the next race brings its own looping music.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "Sound/PMusic.h"
#include "core/Singletons.h"
#include "platform/MediaGraph.h"
#include "support/SampleHost.h"

namespace {

platform::MediaState State(const CPMusic& music)
{
    platform::MediaState state = platform::MediaState::Stopped;
    if (music.GetControl())
        music.GetControl()->GetState(&state);
    return state;
}

double Seconds(const CPMusic& music, bool duration)
{
    double seconds = -1.0;
    if (platform::MediaPosition* position = music.GetPosition()) {
        if (duration)
            position->GetDuration(&seconds);
        else
            position->GetCurrentPosition(&seconds);
    }
    return seconds;
}

class ResultsTunePlay : public SampleHostTest {
  protected:
    void SetUp() override { MakeHost(PlaythroughOptions("results-tune.input")); }
};

TEST_F(ResultsTunePlay, ALostRaceHearsItsTuneOnceThenTheNextRacesMusic)
{
    const CPMusic* music = GetMusicPlayer();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(RunTo(600));
    EXPECT_EQ(music->GetName(), "race.wav");

    // The race is lost on the checkpoint's time; the results open with the
    // tune from its start.
    while (played < 6000 && music->GetName() != "lost.wav")
        ASSERT_TRUE(RunTo(played + 1));
    ASSERT_EQ(music->GetName(), "lost.wav") << "the results are silent";
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_FALSE(music->IsLooping());
    EXPECT_EQ(State(*music), platform::MediaState::Running);
    const double length = Seconds(*music, true);
    EXPECT_GT(length, 2.0);
    EXPECT_LT(length, 6.0);
    EXPECT_LT(Seconds(*music, false), 0.1);

    // Below the laps, the race's whole time on the game's clock: from the
    // Start clicked at frame 30 to now, at 60 frames a second.
    EXPECT_EQ(ActiveScreenText("name8"), "Race");
    int minutes = 0, seconds = 0, hundredths = 0;
    ASSERT_EQ(std::sscanf(ActiveScreenText("time8").c_str(), "%d:%d.%d", &minutes, &seconds, &hundredths), 3)
        << ActiveScreenText("time8");
    EXPECT_NEAR(minutes * 60 + seconds + hundredths / 100.0, (played - 30) / 60.0, 0.2);

    // Past its length it has stopped at its end, not gone round again.
    ASSERT_TRUE(RunTo(played + static_cast<int>(length * 60.0) + 30));
    ASSERT_LT(played, 6100) << "the recording clicks Continue before the tune has ended";
    EXPECT_EQ(music->GetName(), "lost.wav");
    EXPECT_EQ(State(*music), platform::MediaState::Stopped);
    EXPECT_DOUBLE_EQ(Seconds(*music, false), length);

    // Continue: the second circuit's race, to the race's looping music.
    ASSERT_TRUE(RunTo(6200));
    EXPECT_EQ(music->GetName(), "race.wav");
    EXPECT_TRUE(music->IsLooping());
    EXPECT_EQ(State(*music), platform::MediaState::Running);
}

} // namespace
