// Static meshes that a frame draws one after another with one material and
// one placement go to the window's driver merged into one draw: the sample
// race's frame looks the same to the byte with the merging on and off, and
// takes fewer draws with it on.
#include <cstdint>
#include <string>

#include "support/WindowedGame.h"

#include "Render/PRender.h"

#if RS_HAVE_WINDOW

namespace {

constexpr int kWidth = 1280, kHeight = 720;
// Into the race: the cars stand on the grid in front of the scenery.
constexpr int kFrames = 240;

struct RaceFrame {
    Frame frame;
    std::uint64_t draws = 0;
    std::size_t merged = 0;
};

// The sample race played to the frame, with the merging as asked; false
// when no window can be had.
bool PlayRace(bool merge, RaceFrame* out, std::string* error)
{
    WindowedGame game;
    GameHost::Options options;
    options.frames = kFrames;
    options.autopilot = true;
    std::string why;
    EXPECT_TRUE(options.input.Parse(ReadSampleInput("sample-race.input"), why)) << why;
    if (!game.Open(kWidth, kHeight, options)) {
        *error = game.WindowError();
        return false;
    }
    CPStaticBatches& batches = GetRender()->GetStaticBatches();
    EXPECT_TRUE(batches.IsEnabled()) << "a window merges unless told not to";
    batches.SetEnabled(merge);
    const std::uint64_t before = game.device->GetDrawCount();
    EXPECT_EQ(game.host->Run(), kFrames);
    EXPECT_TRUE(game.host->GetRaceWatch().IsWatching()) << "the race did not start from the menu";
    out->draws = game.device->GetDrawCount() - before;
    out->merged = batches.GetMergedCount();
    out->frame = game.Read(merge ? "race-merged" : "race-unmerged");
    return true;
}

} // namespace

TEST(MergedDrawsShot, TheRaceLooksTheSameWithFewerDraws)
{
    RaceFrame merged, apart;
    std::string error;
    if (!PlayRace(true, &merged, &error))
        GTEST_SKIP() << "no OpenGL 3.3 window can be had here: " << error;
    ASSERT_TRUE(PlayRace(false, &apart, &error)) << error;
    ASSERT_EQ(merged.frame.width, static_cast<std::uint32_t>(kWidth));
    ASSERT_EQ(merged.frame.height, static_cast<std::uint32_t>(kHeight));
    ASSERT_EQ(merged.frame.rgb.size(), apart.frame.rgb.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < merged.frame.rgb.size(); i += 3)
        differing += merged.frame.rgb[i] != apart.frame.rgb[i] ||
                             merged.frame.rgb[i + 1] != apart.frame.rgb[i + 1] ||
                             merged.frame.rgb[i + 2] != apart.frame.rgb[i + 2]
                         ? 1
                         : 0;
    EXPECT_EQ(differing, 0u) << "pixels that the merged draws change";
    EXPECT_GT(merged.merged, 0u) << "nothing was merged";
    EXPECT_EQ(apart.merged, 0u);
    EXPECT_LT(merged.draws, apart.draws);
}

#endif
