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
    bool Race(int frames)
    {
        return OpenRace(kWidth, kHeight, ReadSampleInput("play/scenery.input"), "", frames);
    }
};

} // namespace

// A second and three quarters into the race the barrier's arm stands
// up: its stripes show against the sky over the wall, left of the road,
// where nothing else red reaches so high (the flag's checks hang lower).
TEST_F(SceneryShot, TheBarriersArmStandsUpOverTheWall)
{
    if (!Race(140))
        GTEST_SKIP() << "no OpenGL 3.3 window can be had here: " << WindowError();
    const Frame frame = Read("barrier_up");
    // Over the wall's top, left of the display's message.
    const Rect skyLeft{0, 150, 218, 82};
    // Lying down, the arm would stay under it, beside the flag.
    EXPECT_GT(Count(frame, skyLeft, IsStripeRed), 30) << "the barrier's arm does not stand up";
}

// The super weapon, the one the car starts with, goes off at frame 900:
// six bursts of sparks round the player's car light the road about it.
TEST_F(SceneryShot, TheSuperWeaponBurstsRoundTheCar)
{
    if (!Race(912))
        GTEST_SKIP() << "no OpenGL 3.3 window can be had here: " << WindowError();
    const Frame frame = Read("super");
    // The road and the verges round the car, under the horizon.
    const Rect ground{0, 250, kWidth, 130};
    // Without it a frame there shows a few hundred at most (the cars'
    // lights, the road's brass cases).
    EXPECT_GT(Count(frame, ground, IsSpark), 1500) << "no sparks round the car";
}

#endif
