// The race's scenery that moves, in a window, as the recorded playthrough
// scripts/play/scenery.input plays it: by the start the barrier's arm
// stands up into the sky and lies down again over the wall, the gate's
// wings swing open, and the super weapon bursts in a ring of sparks round
// the player's car.
#include <string>

#include "support/WindowedGame.h"

#if RS_HAVE_WINDOW

namespace {

constexpr int kWidth = 640, kHeight = 480;

// The arm's and the wings' red stripes (the flag's checks are the same
// red; they stay put while the arm moves).
bool IsStripeRed(const Rgb& c) { return c.r >= 140 && c.g <= 90 && c.b <= 90; }
// The sparks' warm glow over the road and the grass: bright, yellower
// than the white of a car or of the road's lines.
bool IsSpark(const Rgb& c) { return c.r >= 170 && c.g >= 150 && c.r - c.b >= 40; }

int Count(const Frame& frame, const Rect& r, bool (*test)(const Rgb&))
{
    return static_cast<int>(frame.Share(r, test) * r.width * r.height + 0.5);
}

class SceneryShot : public ::testing::Test, protected WindowedGame {
  protected:
    // Plays the recording in runs of `step` frames up to frame `last`; from
    // frame `first` on, each run's last frame is read and the most pixels
    // passing `test` in `r` are kept. A span rather than one frame, so the
    // check holds the effect itself, not the frame it happens to peak on.
    bool MostOver(int first, int last, int step, const Rect& r, bool (*test)(const Rgb&), int* most,
                  const std::string& shot)
    {
        GameHost::Options options;
        options.frames = step;
        options.autopilot = true;
        std::string error;
        EXPECT_TRUE(options.input.Parse(ReadSampleInput("play/scenery.input"), error)) << error;
        if (!Open(kWidth, kHeight, options))
            return false;
        *most = 0;
        for (int played = 0; played < last;) {
            played += host->Run();
            if (played < first)
                continue;
            const int count = Count(Read(""), r, test);
            if (count > *most) {
                *most = count;
                Read(shot);
            }
        }
        EXPECT_TRUE(host->GetRaceWatch().IsWatching()) << "the race did not start from the menu";
        return true;
    }
};

} // namespace

// From a second and a half into the race the barrier's arm stands up: its
// stripes show against the sky over the wall, left of the road, where
// nothing else red reaches so high (the flag's checks hang lower).
TEST_F(SceneryShot, TheBarriersArmStandsUpOverTheWall)
{
    // Over the wall's top, left of the display's message.
    const Rect skyLeft{0, 150, 218, 82};
    int most = 0;
    if (!MostOver(120, 220, 10, skyLeft, IsStripeRed, &most, "barrier_up"))
        GTEST_SKIP() << "no OpenGL 3.3 window can be had here: " << WindowError();
    // Lying down, the arm would stay under it, beside the flag.
    EXPECT_GT(most, 30) << "the barrier's arm does not stand up";
}

// The super weapon, the one the car starts with, goes off at frame 900:
// six bursts of sparks round the player's car light the road about it.
TEST_F(SceneryShot, TheSuperWeaponBurstsRoundTheCar)
{
    // The road and the verges round the car, under the horizon.
    const Rect ground{0, 250, kWidth, 130};
    int most = 0;
    if (!MostOver(904, 940, 4, ground, IsSpark, &most, "super"))
        GTEST_SKIP() << "no OpenGL 3.3 window can be had here: " << WindowError();
    // Without it a frame there shows a few hundred at most (the cars'
    // lights, the road's brass cases).
    EXPECT_GT(most, 1500) << "no sparks round the car";
}

#endif
