// The recorded playthrough scripts/play/default-keys.input through the game
// host: a key moved on the options screen, then Default keys puts every
// binding back as shipped, in the keys that drive the car, on the screen
// and in Actions.cfg.
#include <string>

#include <gtest/gtest.h>

#include "core/Singletons.h"
#include "interface/InputManager.h"
#include "interface/Interface.h"
#include "support/SampleHost.h"

namespace {

constexpr int kWKey = 0x11;
constexpr int kUpKey = 0xC8;

class DefaultKeys : public SampleHostTest {
  protected:
    void SetUp() override { MakeHost(PlaythroughOptions("default-keys.input")); }

    // The text of the options screen's first action row.
    static std::string FirstRow()
    {
        for (CPInterface* screen : CPInterface::GetInterfaceList())
            if (const auto* text = screen->FindText("action1_text"))
                return text->text;
        return "(no options screen)";
    }
};

} // namespace

TEST_F(DefaultKeys, PutEveryKeyBackAsShippedOnTheScreenInTheCarAndInTheFile)
{
    const std::string shipped = data.Read("ActionsDefault.cfg");
    ASSERT_FALSE(shipped.empty());
    ASSERT_EQ(data.Read("Actions.cfg"), shipped) << "the game ships its default keys";

    // Accelerate moved to W: the car's keys, the row and the file follow.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(RunTo(110));
    const CPInputManager& input = *GetInputManager();
    EXPECT_EQ(input.GetKeyboardAction(kWKey).actionText, "accelerate");
    EXPECT_FALSE(input.GetKeyboardAction(kUpKey).defined);
    EXPECT_NE(FirstRow().find('W'), std::string::npos) << FirstRow();
    EXPECT_NE(data.Read("Actions.cfg"), shipped);

    // Default keys: Up accelerates again, W drives nothing, the row shows
    // Up and the file is the shipped one byte for byte.
    ASSERT_TRUE(RunTo(150));
    EXPECT_EQ(input.GetKeyboardAction(kUpKey).actionText, "accelerate");
    EXPECT_FALSE(input.GetKeyboardAction(kWKey).defined);
    EXPECT_NE(FirstRow().find("Up"), std::string::npos) << FirstRow();
    EXPECT_EQ(data.Read("Actions.cfg"), shipped);

    // Back to the menu, Escape, and the game is over.
    int frame = played;
    while (frame < 400 && Frames(1))
        ++frame;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_LT(frame, 400) << out;
    EXPECT_NE(out.find("script: the keys are back as shipped"), std::string::npos) << out;
}
