// What a window saves on the sample race's frames leaves the picture as it
// was, to the byte: static meshes drawn one after another with one material
// and one placement go to the driver merged into one draw (fewer draws, and
// the level's meshes are merged as it loads, and what the race's scripts lay
// out as it starts before its first frame, none while frames draw), one
// mesh listed several times in a row goes in one draw at its placements,
// parts of one merged mesh listed in a row, in any order, go in one draw
// at their placements,
// the sky is drawn behind the scene's opaque geometry instead of first, and
// a blended range whose vertices are all fully transparent (the lens flare
// while the sun is hidden) is not drawn.
#include <cstdint>
#include <string>

#include "support/WindowedGame.h"

#include "Render/PRender.h"

#if RS_HAVE_WINDOW

namespace {

constexpr int kWidth = 1280, kHeight = 720;
// Into the race: the cars stand on the grid in front of the scenery.
constexpr int kFrames = 240;

struct Savings {
    const char* what;
    bool merge;
    bool skyBehind;
    bool instances;
    bool clearRanges;
    bool listedParts;
};

struct RaceFrame {
    Frame frame;
    std::uint64_t draws = 0;
    std::size_t merged = 0;
    // Merged meshes made in the frames after the one read.
    std::size_t madeLater = 0;
};

// The sample race played to the frame with the savings as asked; false
// when no window can be had.
bool PlayRace(const Savings& savings, RaceFrame* out, std::string* error)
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
    CPRender& render = *GetRender();
    CPStaticBatches& batches = render.GetStaticBatches();
    EXPECT_TRUE(batches.IsEnabled() && render.IsSkyBehind() && render.IsSkippingClearRanges())
        << "a window saves unless told not to";
    batches.SetEnabled(savings.merge);
    batches.SetInstancing(savings.instances);
    batches.SetListingParts(savings.listedParts);
    render.SetSkyBehind(savings.skyBehind);
    render.SetSkipClearRanges(savings.clearRanges);
    const std::uint64_t before = game.device->GetDrawCount();
    EXPECT_EQ(game.host->Run(), kFrames);
    EXPECT_TRUE(game.host->GetRaceWatch().IsWatching()) << "the race did not start from the menu";
    out->draws = game.device->GetDrawCount() - before;
    out->merged = batches.GetMergedCount();
    out->frame = game.Read(std::string("race-") + savings.what);
    const std::size_t made = batches.GetMadeCount();
    game.StepFrames(30);
    out->madeLater = batches.GetMadeCount() - made;
    return true;
}

std::size_t DifferingPixels(const Frame& a, const Frame& b)
{
    std::size_t differing = 0;
    for (std::size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3)
        differing +=
            a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2] ? 1 : 0;
    return differing;
}

} // namespace

TEST(MergedDrawsShot, TheRaceLooksTheSameWithEachSavingOff)
{
    RaceFrame saved;
    std::string error;
    if (!PlayRace({"saved", true, true, true, true, true}, &saved, &error))
        GTEST_SKIP() << "no OpenGL 3.3 window can be had here: " << error;
    ASSERT_EQ(saved.frame.width, static_cast<std::uint32_t>(kWidth));
    ASSERT_EQ(saved.frame.height, static_cast<std::uint32_t>(kHeight));
    EXPECT_GT(saved.merged, 0u) << "nothing was merged";
    EXPECT_EQ(saved.madeLater, 0u) << "frames of the race merged meshes";

    const Savings without[] = {{"unmerged", false, true, true, true, true},
                               {"sky-first", true, false, true, true, true},
                               {"no-instances", true, true, false, true, true},
                               {"clear-ranges-drawn", true, true, true, false, true},
                               {"parts-as-merged", true, true, true, true, false}};
    for (const Savings& savings : without) {
        RaceFrame apart;
        ASSERT_TRUE(PlayRace(savings, &apart, &error)) << error;
        ASSERT_EQ(apart.frame.rgb.size(), saved.frame.rgb.size()) << savings.what;
        EXPECT_EQ(DifferingPixels(saved.frame, apart.frame), 0u) << "pixels that differ " << savings.what;
        if (!savings.merge) {
            EXPECT_EQ(apart.merged, 0u);
        }
        if (savings.skyBehind) {
            EXPECT_LT(saved.draws, apart.draws) << savings.what;
        }
    }
}

#endif
