#include "support/SampleHost.h"

#include "platform/Dialog.h"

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

bool SampleHostTest::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        if (host->Run() == 0)
            return false;
    return true;
}
