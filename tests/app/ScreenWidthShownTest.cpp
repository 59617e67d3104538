// The options screen shows the width of the picture the game runs at,
// the size asked for or, unasked, the game's own 640: the recorded
// playthrough scripts/play/options-kept.input opens it.
#include <string>

#include <gtest/gtest.h>

#include "support/SampleHost.h"

namespace {

// The options screen is open by then.
constexpr int kOptionsOpen = 50;

class ScreenWidthShown : public SampleHostTest {};

TEST_F(ScreenWidthShown, TheOptionsShowThePicturesWidth)
{
    const struct {
        int width, height;
        const char* shown;
    } cases[] = {
        {0, 0, "Screen width 640"}, {800, 600, "Screen width 800"}, {1280, 720, "Screen width 1280"}};
    for (const auto& c : cases) {
        GameHost::Options options = PlaythroughOptions("options-kept.input");
        options.screen.width = c.width;
        options.screen.height = c.height;
        MakeHost(options);
        played = 0;
        ASSERT_TRUE(RunTo(kOptionsOpen));
        EXPECT_EQ(ActiveScreenText("screen"), c.shown) << c.width << " x " << c.height;
        host.reset();
    }
}

} // namespace
