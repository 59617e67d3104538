// What the platform keeps while the process runs lives in its System; the
// copy the hub puts in force must go on from it, not start afresh.
#include "platform/Clock.h"
#include "platform/HeadlessMedia.h"
#include "platform/Shell.h"
#include "platform/System.h"

#include <gtest/gtest.h>

namespace {

using platform::CountLiveVideoObjects;
using platform::CountVideoObject;
using platform::GetSystem;
using platform::System;
using platform::SystemScope;

TEST(SystemState, ACopyInForceGoesOnWithTheClockTheCountsAndTheDesktopShell)
{
    GetSystem().clock = nullptr;
    const std::uint32_t before = platform::Milliseconds();
    const std::size_t live = CountLiveVideoObjects();
    platform::Shell* desktop = &platform::GetShell();
    {
        System copy{GetSystem()};
        const SystemScope inForce(copy);
        EXPECT_GE(platform::Milliseconds(), before) << "the copy's clock starts where the process's did";
        EXPECT_EQ(&platform::GetShell(), desktop);
        // Made under the copy, released under the process's own.
        CountVideoObject(1);
        EXPECT_EQ(CountLiveVideoObjects(), live + 1);
    }
    EXPECT_EQ(CountLiveVideoObjects(), live + 1);
    CountVideoObject(-1);
    EXPECT_EQ(CountLiveVideoObjects(), live);
}

TEST(SystemState, AFreshSystemCountsItsOwn)
{
    const std::size_t live = CountLiveVideoObjects();
    CountVideoObject(1);
    {
        System fresh;
        const SystemScope inForce(fresh);
        EXPECT_EQ(CountLiveVideoObjects(), 0u);
        EXPECT_EQ(platform::CountLiveMediaGraphs(), 0u);
    }
    EXPECT_EQ(CountLiveVideoObjects(), live + 1);
    CountVideoObject(-1);
}

} // namespace
