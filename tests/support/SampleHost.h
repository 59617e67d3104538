#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/GameHost.h"
#include "support/SampleCopy.h"

class CPInterface;

// The active screen that has a button of that name, if any.
CPInterface* ActiveScreenWith(const std::string& button);
// The text of that name on the first active screen that has one, or a
// "<no text NAME>" that no test expects.
std::string ActiveScreenText(const std::string& name);

// The game host on a copy of the sample data, stepped frame by frame as a
// test asks: the fixture of the tests that play the real game.
class SampleHostTest : public ::testing::Test {
  protected:
    void SetUp() override {} // the copy comes with the fixture
    void TearDown() override;

    // One frame a Run, on the copy, the autopilot driving.
    GameHost::Options FrameOptions() const;
    void MakeHost(const GameHost::Options& options);
    // Runs frames; false once a quit has ended the run.
    bool Frames(int count);

    // One frame a Run, playing scripts/play/<name> (the whole game, or up
    // to the race's end); a recording that does not load fails the test.
    GameHost::Options PlaythroughOptions(const std::string& name, bool wholeGame = true) const;
    // Runs up to that frame of the recording, counted from the host's
    // start; false once a quit has ended the run.
    bool RunTo(int frame);

    // Input as a player gives it. A click or a key tapped between two
    // frames: the next frame sees it pressed and let go.
    void QuickClick(float x, float y);
    void TapKey(int scanCode);
    // A click at a player's pace: the mouse there, pressed and let go, each
    // two frames apart.
    void SlowClick(float x, float y);

    SampleCopy data;
    std::unique_ptr<GameHost> host;
    int played = 0; // frames RunTo has run
};
