// The recorded playthrough scripts/play/device-reset.input on the real
// host, headless: the window sized and switched to full screen and back on
// the main menu and in a race. Each change resets the graphics device
// before the next frame, every device listener letting go of its resources
// and making them again, and what is drawn after it is what was drawn
// before: the menu's panel, buttons, texts and video, the race's scene
// from the dynamic buffers and its display.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Render/DeviceListener.h"
#include "core/Singletons.h"
#include "game/Level.h"
#include "platform/HeadlessGraphicsDevice.h"
#include "support/SampleHost.h"

namespace {

// The recording's window events (see the file).
constexpr int kMenuResize = 20, kMenuFullscreen = 40, kMenuWindowed = 60;
constexpr int kRaceResize = 600, kRaceFullscreen = 700, kRaceWindowed = 760;

// Counts the lost and reset walks it hears of.
struct ListenerProbe : CPDeviceListener {
    int lost = 0, reset = 0;
    void OnLostDevice() override { ++lost; }
    void OnResetDevice() override { ++reset; }
};

// A frame's draws as what they draw: kind, size and texture.
using DrawShape = std::tuple<int, std::uint32_t, std::uint32_t, const platform::Texture*>;

std::vector<DrawShape> Shapes(const std::vector<platform::DrawRecord>& draws)
{
    std::vector<DrawShape> shapes;
    for (const platform::DrawRecord& draw : draws)
        shapes.emplace_back(static_cast<int>(draw.kind), draw.primitiveCount, draw.vertexCount,
                            draw.texture0);
    return shapes;
}

// Draws of the frame from buffers in the device's default pool: the
// dynamic buffers a reset makes again.
int DefaultPoolDraws(const std::vector<platform::DrawRecord>& draws)
{
    int count = 0;
    for (const platform::DrawRecord& draw : draws)
        count += draw.vertexBuffer && draw.vertexBuffer->GetPool() == platform::ResourcePool::Default ? 1 : 0;
    return count;
}

class DeviceResetPlay : public SampleHostTest {
  protected:
    void SetUp() override
    {
        MakeHost(PlaythroughOptions("device-reset.input"));
        device = host->GetHeadlessDevice();
        ASSERT_NE(device, nullptr);
    }

    // Runs the frame of a window event; the device was reset once in it,
    // walking the listeners once each way, and works on.
    void ExpectOneResetAt(int frame)
    {
        ListenerProbe probe;
        const std::uint32_t resets = device->GetResetCount();
        const std::size_t buffers = device->GetLiveResourceCount(platform::ResourcePool::Default);
        ASSERT_TRUE(RunTo(frame + 1));
        EXPECT_EQ(device->GetResetCount(), resets + 1) << "frame " << frame;
        EXPECT_EQ(probe.lost, 1) << "frame " << frame;
        EXPECT_EQ(probe.reset, 1) << "frame " << frame;
        EXPECT_EQ(device->TestCooperativeLevel(), S_OK);
        EXPECT_EQ(device->GetLiveResourceCount(platform::ResourcePool::Default), buffers)
            << "the dynamic buffers are made again";
    }

    platform::HeadlessGraphicsDevice* device = nullptr;
};

TEST_F(DeviceResetPlay, TheMenuIsDrawnAlikeAfterEachReset)
{
    ASSERT_TRUE(RunTo(kMenuResize));
    ASSERT_NE(ActiveScreenWith("start"), nullptr);
    const std::vector<DrawShape> before = Shapes(device->GetLastFrameDraws());
    const std::string title = ActiveScreenText("title"), start = ActiveScreenText("start_text");
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(device->GetResetCount(), 0u);

    ASSERT_NO_FATAL_FAILURE(ExpectOneResetAt(kMenuResize));
    EXPECT_EQ(device->GetWindowWidth(), 800u);
    EXPECT_EQ(device->GetPresentParameters().backBufferWidth, 640u) << "the game's screen keeps its size";
    EXPECT_EQ(Shapes(device->GetLastFrameDraws()), before) << "the same panel, buttons, texts and video";
    EXPECT_EQ(ActiveScreenText("title"), title);
    EXPECT_EQ(ActiveScreenText("start_text"), start);

    ASSERT_TRUE(RunTo(kMenuFullscreen));
    ASSERT_NO_FATAL_FAILURE(ExpectOneResetAt(kMenuFullscreen));
    EXPECT_FALSE(device->GetPresentParameters().windowed);
    EXPECT_EQ(Shapes(device->GetLastFrameDraws()), before);
    ASSERT_TRUE(RunTo(kMenuWindowed));
    ASSERT_NO_FATAL_FAILURE(ExpectOneResetAt(kMenuWindowed));
    EXPECT_TRUE(device->GetPresentParameters().windowed);
    EXPECT_EQ(Shapes(device->GetLastFrameDraws()), before);
    EXPECT_EQ(ActiveScreenText("title"), title);
}

TEST_F(DeviceResetPlay, TheRaceAndItsDisplayAreDrawnAlikeAfterEachReset)
{
    for (int frame : {kRaceResize, kRaceFullscreen, kRaceWindowed}) {
        ASSERT_TRUE(RunTo(frame));
        ASSERT_NE(GetCurrentLevel(), nullptr) << "the race did not start";
        const std::size_t drawsBefore = device->GetLastFrameDraws().size();
        const int dynamicBefore = DefaultPoolDraws(device->GetLastFrameDraws());
        const std::string lap = ActiveScreenText("lap"), place = ActiveScreenText("place");
        ASSERT_GT(dynamicBefore, 0) << "the race draws from its dynamic buffers";

        ASSERT_NO_FATAL_FAILURE(ExpectOneResetAt(frame));
        // The cars move on between the two frames; what is drawn of them,
        // of the scenery and of the display stays.
        EXPECT_NEAR(static_cast<double>(device->GetLastFrameDraws().size()), static_cast<double>(drawsBefore),
                    drawsBefore * 0.05)
            << "frame " << frame;
        EXPECT_NEAR(DefaultPoolDraws(device->GetLastFrameDraws()), dynamicBefore, dynamicBefore * 0.1 + 1)
            << "the road comes back from the dynamic buffers";
        EXPECT_EQ(ActiveScreenText("lap"), lap);
        EXPECT_EQ(ActiveScreenText("place"), place);
        EXPECT_NE(lap.find("Lap"), std::string::npos) << lap;
    }
    EXPECT_EQ(device->GetResetCount(), 6u);
}

} // namespace
