// The recorded playthrough scripts/play/mouse-pause.input on the real host:
// the race's display shows its pointer and pause button only while the
// mouse moves; a click on the button holds the race as Escape does, and a
// click on Resume lets it go on.
#include <string>

#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "game/Level.h"
#include "interface/Button.h"
#include "interface/Interface.h"
#include "support/SampleHost.h"

namespace {

// Frames of the recording: racing with the mouse still, the pointer up
// over the button, the race held, resumed, and the mouse still again.
constexpr int kRacing = 390;
constexpr int kPointerUp = 415;
constexpr int kPaused = 440;
constexpr int kResumed = 500;
constexpr int kMovedAgain = 565;
constexpr int kStillAgain = 800;

class MousePausePlay : public SampleHostTest {
  protected:
    // The display: the active screen with the pause button.
    CPInterface* Display() const
    {
        for (CPInterface* screen : CPInterface::GetInterfaceList())
            if (screen->IsScreenActive() && screen->FindWindow("pause") && screen->FindText("place"))
                return screen;
        return nullptr;
    }

    // Whether the display shows its pause button and its cursor.
    bool PointerShown() const
    {
        CPInterface* display = Display();
        if (!display)
            return false;
        const bool cursor = display->GetCursorObject() && display->GetCursorObject()->IsVisible();
        const bool button = display->FindWindow("pause")->IsVisible();
        EXPECT_EQ(cursor, button) << "the button shows with the pointer";
        return cursor && button;
    }
};

TEST_F(MousePausePlay, TheDisplaysButtonPausesAndResumeGoesOn)
{
    MakeHost(PlaythroughOptions("mouse-pause.input"));

    ASSERT_TRUE(RunTo(kRacing));
    ASSERT_NE(GetCurrentLevel(), nullptr) << "Start began the race";
    ASSERT_NE(Display(), nullptr);
    EXPECT_FALSE(PointerShown()) << "the mouse has not moved in the race";

    // The mouse moved onto the button: pointer and button up, the cursor
    // on the button where the click lands.
    ASSERT_TRUE(RunTo(kPointerUp));
    ASSERT_TRUE(PointerShown());
    const CPWindow* button = Display()->FindWindow("pause");
    EXPECT_TRUE(button->HitTest(616.0f, 20.0f)) << button->GetX() << "," << button->GetY();
    const Vector3& cursor = Display()->GetCursorObject()->GetPosition();
    EXPECT_FLOAT_EQ(cursor.x, 616.0f);
    EXPECT_FLOAT_EQ(cursor.y, 20.0f);
    const std::string clock = ActiveScreenText("time");

    // Clicked: the pause as Escape gives it, with only its own cursor.
    ASSERT_TRUE(RunTo(kPaused));
    ASSERT_NE(ActiveScreenWith("resume"), nullptr) << "the race is not paused";
    EXPECT_FALSE(PointerShown());
    const std::string heldClock = ActiveScreenText("time");
    ASSERT_TRUE(RunTo(kPaused + 20));
    EXPECT_EQ(ActiveScreenText("time"), heldClock) << "the race's clock stands while held";

    // Resume by the mouse: the race goes on, its clock runs again.
    ASSERT_TRUE(RunTo(kResumed));
    EXPECT_EQ(ActiveScreenWith("resume"), nullptr);
    ASSERT_NE(GetCurrentLevel(), nullptr);
    ASSERT_TRUE(RunTo(kResumed + 60));
    EXPECT_NE(ActiveScreenText("time"), heldClock) << "the race's clock runs again";

    // A move in the race brings the pointer back where the mouse is.
    ASSERT_TRUE(RunTo(kMovedAgain));
    ASSERT_TRUE(PointerShown());
    EXPECT_FLOAT_EQ(Display()->GetCursorObject()->GetPosition().x, 400.0f);
    EXPECT_FLOAT_EQ(Display()->GetCursorObject()->GetPosition().y, 300.0f);

    // The mouse still for some seconds: the pointer and the button go.
    ASSERT_TRUE(RunTo(kStillAgain));
    EXPECT_FALSE(PointerShown());
}

} // namespace
