/*
 * Helpers for tests that play the sample game. They build a GameHost over scratch data, advance it
 * frame by frame until it stops, and feed mouse and key input through its headless input device.
 * MakeHost must run before the frame or input helpers, which all use host. Two free functions
 * search the active screens for a named button or text.
 */
#include "support/SampleHost.h"
#include "support/SourcePaths.h"

#include "interface/Button.h"
#include "interface/Interface.h"
#include "platform/Dialog.h"
#include "platform/HeadlessInputDevice.h"

void SampleHostTest::TearDown()
{
    // The host goes before the quit it may have posted is cleared, so the
    // next test starts without either.
    host.reset();
    platform::ClearPostedQuit();
}

GameHost::Options SampleHostTest::FrameOptions() const
{
    GameHost::Options options;
    options.frames = 1;
    options.dataRoot = data.GetPath();
    options.autopilot = true;
    return options;
}

void SampleHostTest::MakeHost(const GameHost::Options& options)
{
    host = std::make_unique<GameHost>(options);
}

GameHost::Options SampleHostTest::PlaythroughOptions(const std::string& name, bool wholeGame) const
{
    GameHost::Options options = FrameOptions();
    options.wholeGame = wholeGame;
    std::string error;
    // Playthrough scripts are read from scripts/play in the source tree; a load error is a
    // non-fatal failure, and the options are still returned.
    if (!options.input.Load(std::string(RS_SOURCE_DIR) + "/scripts/play/" + name, error))
        ADD_FAILURE() << error;
    return options;
}

// Frames are counted absolutely through played: with played at 10, RunTo(25) runs 15 frames.
// played becomes frame even if the host stops early.
bool SampleHostTest::RunTo(int frame)
{
    const bool running = Frames(frame - played);
    played = frame;
    return running;
}

bool SampleHostTest::Frames(int count)
{
    // A Run result of 0 means the host has stopped, and no further frames are run; a count of zero
    // or less runs nothing and returns true.
    for (int i = 0; i < count; ++i)
        if (host->Run() == 0)
            return false;
    return true;
}

// The move, press and release all happen before any frame runs.
void SampleHostTest::QuickClick(float x, float y)
{
    platform::HeadlessInputDevice* input = host->GetHeadlessInput();
    input->MoveMouseTo(x, y);
    input->SetButton(0, true);
    input->SetButton(0, false);
}

void SampleHostTest::TapKey(int scanCode)
{
    platform::HeadlessInputDevice* input = host->GetHeadlessInput();
    input->SetKey(scanCode, true);
    input->SetKey(scanCode, false);
}

// Each step gets two frames, so frames see the cursor moved, the button down, and then up; a
// stopped host is not reported.
void SampleHostTest::SlowClick(float x, float y)
{
    platform::HeadlessInputDevice* input = host->GetHeadlessInput();
    input->MoveMouseTo(x, y);
    Frames(2);
    input->SetButton(0, true);
    Frames(2);
    input->SetButton(0, false);
    Frames(2);
}

// Returns the first active screen, in list order, that has the named button, or nullptr when none
// has it.
CPInterface* ActiveScreenWith(const std::string& button)
{
    for (CPInterface* screen : CPInterface::GetInterfaceList()) {
        if (!screen->IsScreenActive())
            continue;
        for (const CPButton* candidate : screen->GetButtons())
            if (candidate->GetName() == button)
                return screen;
    }
    return nullptr;
}

std::string ActiveScreenText(const std::string& name)
{
    for (CPInterface* screen : CPInterface::GetInterfaceList()) {
        if (!screen->IsScreenActive())
            continue;
        if (const auto* text = screen->FindText(name))
            return text->text;
    }
    // A placeholder naming the missing text, so a failed comparison shows what was looked for.
    return "<no text " + name + ">";
}
