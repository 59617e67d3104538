/*
 * Tests whole frames of CPRender against a headless device. A normal frame clears, draws its debug
 * lines and then the fade overlay, puts the frame's states back and presents. A lost device makes
 * frames fail until a reset is allowed, and the reset then tells each CPDeviceListener. The Frame
 * fixture writes a 640 by 480 screen into the shared game settings before InitDeviceState, so the
 * screen pass camera is built for that size. BufferOwner holds a default-pool buffer that is
 * released on loss and remade on reset, and it logs each event into a vector the tests compare.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Render/DeviceListener.h"
#include "Render/PRender.h"
#include "Render/PerspectiveCamera.h"
#include "core/GameSettings.h"
#include "platform/HeadlessGraphicsDevice.h"

using namespace platform;

namespace {

class Frame : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The game settings are global and InitDeviceState reads them, so they are written first;
        // this also undoes the width of 800 that a later test sets.
        GetGameSettings().screenWidth = 640;
        GetGameSettings().screenHeight = 480;
        render.InitDeviceState();
    }
    // The device is declared before the renderer, so it is built first and destroyed last, and it
    // outlives the CPRender that points at it.
    HeadlessGraphicsDevice device;
    CPRender render{&device};
};

// Holds a default-pool buffer, as the dynamic buffers and effects do.
struct BufferOwner : CPDeviceListener {
    // Creates the buffer at once, so it already exists before any loss is simulated.
    BufferOwner(GraphicsDevice& device, std::vector<std::string>& events) : device(device), events(events)
    {
        Create();
    }
    ~BufferOwner() override
    {
        // The buffer is null after a loss that was never followed by a reset, so the check keeps
        // Release off a null pointer.
        if (buffer)
            buffer->Release();
    }
    void Create()
    {
        // At the 48 bytes per vertex that the tests read elsewhere, 4800 bytes hold 100 vertices.
        device.CreateVertexBuffer(4800, usage::kDynamic | usage::kWriteOnly, 0x2D2, ResourcePool::Default,
                                  &buffer);
    }
    void OnLostDevice() override
    {
        events.push_back("lost");
        // The buffer must be let go on loss: the last test shows that a reset is refused while any
        // default-pool buffer is still held.
        buffer->Release();
        buffer = nullptr;
    }
    void OnResetDevice() override
    {
        events.push_back("reset");
        // Builds a fresh buffer after the reset, so the test can check that the pointer is
        // non-null again.
        Create();
    }
    GraphicsDevice& device;
    std::vector<std::string>& events;
    VertexBuffer* buffer = nullptr;
};

} // namespace

// One frame with a single debug line and half fade gives exactly two draws: the line list first
// and the fade strip after it.
TEST_F(Frame, DrawsThePassesDebugLinesAndFadeThenPresents)
{
    CPPerspectiveCamera* camera = render.SetDefaultCamera();
    render.AddDebugLine(0xFFFF0000u, {10, 0, 0}, {10, 1, 0});
    render.SetFade(0.5f); // half of 255
    ASSERT_TRUE(render.RenderFrame(1.0f / 60.0f));

    EXPECT_EQ(device.GetPresentCount(), 1u);
    EXPECT_EQ(device.GetLastClear().flags, clear::kTarget | clear::kZBuffer);
    const auto& draws = device.GetLastFrameDraws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].type, PrimitiveType::LineList);
    EXPECT_EQ(draws[0].primitiveCount, 1u);
    // The line list uses the same vertex format as the mesh vertices, so each of its vertices
    // takes 48 bytes.
    EXPECT_EQ(draws[0].vertexFormat, 0x2D2u);
    CPMeshVertex end;
    // Offset 48 skips the first vertex of the line, so this reads its end point, which was given
    // as y 1.
    std::memcpy(&end, device.GetLastFrameUserBytes().data() + draws[0].userOffset + 48, 48);
    EXPECT_EQ(end.position.y, 1.0f);

    EXPECT_EQ(draws[1].type, PrimitiveType::TriangleStrip);
    EXPECT_EQ(draws[1].vertexFormat, 0x144u);
    std::uint32_t colour = 0;
    // Reads the four bytes at offset 16 of the first strip vertex, where the overlay keeps its
    // colour.
    std::memcpy(&colour, device.GetLastFrameUserBytes().data() + draws[1].userOffset + 16, 4);
    EXPECT_EQ(colour, 0x80000000u); // black at half strength

    // The overlays put the frame's states back; the passes leave the last
    // pass's camera (the screen pass, 195) on the device.
    EXPECT_EQ(device.GetRenderState(RenderState::Lighting), state::kTrue);
    // The z-buffer and lighting are back on after the overlays, so the next frame starts from the
    // defaults.
    EXPECT_EQ(device.GetRenderState(RenderState::ZEnable), state::kZBufferOn);
    EXPECT_EQ(device.GetFVF(), 0x2D2u);
    EXPECT_EQ(device.GetTextureStageState(0, StageState::ColorArg1), state::kArgTexture);
    // The screen projection follows the default camera; the lines are gone.
    EXPECT_EQ(std::memcmp(&render.GetViewProjection(), &camera->GetViewProjection(), sizeof(Matrix4)), 0);
    // Drawing the frame empties the debug lines, so a line lasts only for the frame it was added
    // in.
    EXPECT_FALSE(render.GetDebugLines().HasLines());

    // At full fade nothing is recorded at all: the lines were used up by the last frame, and no
    // overlay strip is drawn either.
    render.SetFade(1.0f);
    ASSERT_TRUE(render.RenderFrame(1.0f / 60.0f));
    EXPECT_TRUE(device.GetLastFrameDraws().empty());
}

// While the device is lost, RenderFrame returns false, calls no listener and presents nothing, yet
// it still drops that frame's debug lines.
TEST_F(Frame, ALostDeviceSkipsFramesAndIsResetWithItsListenersInOrder)
{
    std::vector<std::string> events;
    BufferOwner first(device, events);
    BufferOwner second(device, events);
    // The width changes while the device is lost, so the reset has to rebuild the screen camera
    // for 800 pixels.
    GetGameSettings().screenWidth = 800;

    device.LoseDevice();
    render.AddDebugLine(0xFFFF0000u, {10, 0, 0}, {10, 1, 0});
    EXPECT_FALSE(render.RenderFrame(0.0f));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(render.GetDebugLines().HasLines()); // a skipped frame's lines do not pile up
    EXPECT_EQ(device.GetPresentCount(), 0u);

    // The next frame performs the reset: every listener hears of the loss before any of them is
    // reset, and there is one reset and one present.
    device.AllowReset();
    ASSERT_TRUE(render.RenderFrame(0.0f));
    EXPECT_EQ(events, (std::vector<std::string>{"lost", "lost", "reset", "reset"}));
    EXPECT_EQ(device.GetResetCount(), 1u);
    EXPECT_EQ(device.GetPresentCount(), 1u);
    ASSERT_NE(first.buffer, nullptr);
    // The defaults are sent again, the screen camera made for the new size.
    EXPECT_EQ(device.GetRenderState(RenderState::FogStart), 0x42480000u);
    EXPECT_EQ(device.GetRenderState(RenderState::SrcBlend), 5u);
    // The screen pass's camera has been changed twice: once by SetUp and once by the reset.
    EXPECT_EQ(render.GetPasses().at(195).GetChangeCount(), 2);
}

// A stray default-pool buffer makes the reset fail. Each listener is told of the loss only once
// over repeated failed frames, and of the reset only once it succeeds.
TEST_F(Frame, AResetRefusedForAHeldBufferTellsTheListenersOnce)
{
    std::vector<std::string> events;
    BufferOwner owner(device, events);
    VertexBuffer* stray = nullptr;
    ASSERT_EQ(device.CreateVertexBuffer(48, 0, 0x2D2, ResourcePool::Default, &stray), S_OK);
    device.LoseDevice();
    device.AllowReset();

    EXPECT_FALSE(render.RenderFrame(0.0f));
    EXPECT_FALSE(render.RenderFrame(0.0f));
    EXPECT_EQ(events, std::vector<std::string>{"lost"});

    // With the stray buffer released, the next frame's reset succeeds and OnResetDevice runs.
    stray->Release();
    EXPECT_TRUE(render.RenderFrame(0.0f));
    EXPECT_EQ(events, (std::vector<std::string>{"lost", "reset"}));
}
